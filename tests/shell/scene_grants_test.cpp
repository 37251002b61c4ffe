#include "shell/web/scene_grants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_support/temp_dir.h"

namespace fs = std::filesystem;
using shell::web::SceneGrants;

namespace {

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

}  // namespace

// A scene's address reaches the files of its own folder, or its one page, and nothing beside them.
TEST(SceneGrants, AGrantReachesOnlyItsOwnScene) {
  test_support::TempDir dir;
  const fs::path root = fs::canonical(dir.path());
  write(root / "config.json", "settings");
  write(root / "index.html", "stray page");
  write(root / "library/w1/index.html", "scene");
  write(root / "library/w1/sub/a.js", "script");
  write(root / "library/w2.html", "page scene");
  write(root / "library/w3.html", "other item");
  fs::create_symlink(root / "config.json", root / "library/w1/link.json");

  SceneGrants grants;
  struct Case {
    fs::path page;
    const char* request;
    bool served;
  } cases[] = {
      {"library/w1/index.html", "/index.html", true},
      {"library/w1/index.html", "/sub/a.js", true},
      {"library/w1/index.html", "/sub//a.js", true},
      {"library/w1/index.html", "/../w3.html", false},
      {"library/w1/index.html", "/sub/../../../config.json", false},
      {"library/w1/index.html", "/link.json", false},  // a link out of the folder
      {"library/w1/index.html", "/", false},
      {"library/w1/index.html", "sub/a.js", false},
      {"library/w2.html", "/w2.html", true},  // a page alone: its folder holds the other items
      {"library/w2.html", "/w3.html", false},
      {"library/w2.html", "/../config.json", false},
      {"index.html", "/index.html", true},  // never the whole application folder
      {"index.html", "/config.json", false},
  };
  for (const auto& c : cases) {
    const auto [token, grant] = grants.grant(root / c.page, root);
    ASSERT_TRUE(grants.find(token).has_value());
    auto opened = grants.find(token)->open(c.request, root);
    EXPECT_EQ(opened.ok(), c.served) << c.page << " " << c.request << ": " << (opened ? "" : opened.error());
  }

  const auto a = grants.grant(root / "library/w1/index.html", root).first;
  EXPECT_EQ(grants.grant(root / "library/w1/index.html", root).first, a) << "a scene keeps its token";
  EXPECT_NE(grants.grant(root / "library/w2.html", root).first, a);
  EXPECT_EQ(grants.grant(root / "library/w2.html", root).second.page_path(root / "library/w2.html"), "/w2.html");
  EXPECT_FALSE(grants.find("0123456789abcdef0123456789abcdef").has_value());
}
