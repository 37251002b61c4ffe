#include "shell/web/scene_grants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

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

// A scene keeps its origin, and so its storage, from one start to the next, and only there: the
// token comes from a key of the application folder, never from the path alone.
TEST(SceneGrants, AScenesTokenOutlivesTheShellButNotItsFolder) {
  test_support::TempDir dir;
  const fs::path root = fs::canonical(dir.path()) / "app", other = fs::canonical(dir.path()) / "other";
  write(root / "library/w1/index.html", "scene");
  write(other / "library/w1/index.html", "scene");
  const auto token = [](const fs::path& r) { return SceneGrants().grant(r / "library/w1/index.html", r).first; };

  const std::string first = token(root);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(token(root), first) << "granted again after a restart";
  EXPECT_NE(token(other), first) << "another application folder has a key of its own";
  SceneGrants fresh;
  EXPECT_FALSE(fresh.find(first).has_value()) << "only what this shell granted is found";

  // A key that cannot be read is kept aside and a new one made.
  write(root / "scene_origins.key", "not a key");
  const std::string renewed = token(root);
  EXPECT_NE(renewed, first);
  EXPECT_EQ(token(root), renewed);
  EXPECT_TRUE(fs::exists(root / "scene_origins.key.bad"));

  // One far larger than a key is kept aside unread, not overwritten.
  write(root / "scene_origins.key", std::string(1 << 20, '0'));
  const std::string again = token(root);
  EXPECT_NE(again, renewed);
  EXPECT_EQ(token(root), again);
  EXPECT_EQ(fs::file_size(root / "scene_origins.key.bad"), std::uintmax_t{1} << 20);
}

TEST(SceneGrants, TheHostOfASceneNamesItsTokenOnThisPortOnly) {
  const std::string t = "0123456789abcdef0123456789abcdef";
  EXPECT_EQ(shell::web::scene_origin(t, 17871), "http://" + t + ".localhost:17871");
  EXPECT_EQ(shell::web::scene_token_of_host(t + ".localhost:17871", 17871), t);
  for (const std::string& host : std::vector<std::string>{
           t + ".localhost:17870", t + ".localhost", t + ".localhost:178711", "localhost:17871", "127.0.0.1:17871",
           t.substr(1) + ".localhost:17871", "0123456789ABCDEF0123456789abcdef.localhost:17871",
           "x" + t + ".localhost:17871", t + ".localhost.evil:17871", t + ".127.0.0.1:17871"})
    EXPECT_FALSE(shell::web::scene_token_of_host(host, 17871).has_value()) << host;
}
