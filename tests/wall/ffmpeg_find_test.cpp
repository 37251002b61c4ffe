/*
 * Covers the way from a set of places to a usable ffmpeg program, and the command that installs
 * one. Path lists are split, the places become candidate paths in a fixed order, and the first
 * candidate that is a regular file wins. The install tests go through the app's command and read
 * the started processes from the simulator's journal; what the simulated install leaves behind is
 * then looked up with the same search.
 */
#include "wall/ffmpeg_find.h"

#include <cstdlib>
#include <fstream>

#include "wall/ffmpeg_install.h"
#include "wall_fixture.h"

namespace {
namespace fs = std::filesystem;
using wall::FfmpegPlaces;

void make_file(const fs::path& p) { wall_test::write(p, "x"); }

// Empty entries are kept, at the end too, so an empty text gives one empty entry; leaving them out
// is up to the code that builds the candidates.
TEST(FfmpegSearch, PathListsSplitAtTheSeparatorAndKeepQuotedStretchesWhole) {
  struct Case {
    const char* text;
    char sep;
    std::vector<std::string> want;
  } cases[] = {
      {"C:\\a;C:\\b", ';', {"C:\\a", "C:\\b"}},
      {"\"C:\\with;semi\";C:\\b", ';', {"C:\\with;semi", "C:\\b"}},
      {"a;;b;", ';', {"a", "", "b", ""}},
      {"/usr/bin:/bin", ':', {"/usr/bin", "/bin"}},
      {"", ';', {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(wall::split_path_list(c.text, c.sep), c.want) << c.text;
}

TEST(FfmpegSearch, CandidatesComeInSearchOrderWithoutTheCurrentFolder) {
  test_support::TempDir t;
  const fs::path local = t.path() / "Local";
  const fs::path packages = local / "Microsoft" / "WinGet" / "Packages";
  fs::create_directories(packages / "Gyan.FFmpeg_x" / "ffmpeg-7.1-full_build");
  fs::create_directories(packages / "lower.ffmpeg_x" / "build");
  make_file(packages / "Other.FFmpeg.file");  // a package entry that is a file cannot be listed

  FfmpegPlaces p;
  p.exe_dir = "/opt/qb";
  // Split at ';' this gives /one, an empty entry and /two;three. A bare ffmpeg.exe made from the
  // empty one would be looked for in the current folder.
  p.path_env = "/one;;\"/two;three\"";
  p.local_app_data = local.string();
  p.fixed_folders = {"/C/ffmpeg/bin"};
  p.exe_name = "ffmpeg.exe";
  p.list_separator = ';';
  // The test creates none of these programs: candidates are paths to try. The package entry comes
  // from listing the folders under Packages and adding bin.
  const std::vector<fs::path> want = {
      "/opt/qb/ffmpeg/ffmpeg.exe",
      "/one/ffmpeg.exe",
      "/two;three/ffmpeg.exe",
      packages / "Gyan.FFmpeg_x" / "ffmpeg-7.1-full_build" / "bin" / "ffmpeg.exe",
      local / "Microsoft" / "WinGet" / "Links" / "ffmpeg.exe",
      "/C/ffmpeg/bin/ffmpeg.exe",
  };
  EXPECT_EQ(wall::ffmpeg_candidates(p), want) << "the empty entry adds no bare name; lower-case packages are not searched";

  // Places left unset are skipped, not filled in from the environment.
  FfmpegPlaces none;
  none.exe_name = "ffmpeg.exe";
  EXPECT_TRUE(wall::ffmpeg_candidates(none).empty());
}

TEST(FfmpegSearch, TheFirstRegularFileWinsAndFoldersOrBrokenLinksDoNot) {
  test_support::TempDir t;
  const fs::path beside = t.path() / "app" / "ffmpeg" / "ffmpeg";
  const fs::path folder = t.path() / "dirpath" / "ffmpeg";
  const fs::path on_path = t.path() / "bin" / "ffmpeg";
  const fs::path link = t.path() / "links" / "ffmpeg";
  fs::create_directories(folder);
  make_file(on_path);
  fs::create_directories(link.parent_path());
  fs::create_symlink(t.path() / "gone", link);

  EXPECT_EQ(wall::first_regular_file({folder, link, on_path}), on_path);
  EXPECT_EQ(wall::first_regular_file({folder, link}), std::nullopt);
  make_file(beside);
  EXPECT_EQ(wall::first_regular_file({beside, on_path}), beside);
  // create_symlink throws when the name is taken, so the broken link has to go first.
  fs::remove(link);
  fs::create_symlink(on_path, link);
  EXPECT_EQ(wall::first_regular_file({folder, link}), link) << "a link counts, returned as built";
}

class FfmpegInstall : public wall_test::WallTest {
 protected:
  void SetUp() override {
    WallTest::SetUp();
    start();
    local_ = root_.path() / "Local";
    // Copied into a string because the pointer from getenv need not survive setenv. nullopt
    // records that the variable was unset, so that TearDown removes it again and leaves no empty
    // value behind.
    saved_local_ = std::getenv("LOCALAPPDATA") ? std::optional<std::string>(std::getenv("LOCALAPPDATA")) : std::nullopt;
    ::setenv("LOCALAPPDATA", local_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_local_)
      ::setenv("LOCALAPPDATA", saved_local_->c_str(), 1);
    else
      ::unsetenv("LOCALAPPDATA");
  }
  std::vector<base::Json> ops(const std::string& op) {
    std::vector<base::Json> out;
    for (const auto& r : sim_->journal())
      if (r.op == op) out.push_back(r.args);
    return out;
  }
  fs::path local_;
  std::optional<std::string> saved_local_;
};

TEST_F(FfmpegInstall, OpensAConsoleInTheUiLanguageThatInstallsThroughWinget) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg on this machine";
  state::set_ui_lang(state::UiLang::kFrench);
  auto r = call("isla", "install_ffmpeg");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->is_null());

  const auto starts = ops("spawn_detached");
  ASSERT_EQ(starts.size(), 1u);
  // The first cmd opens a titled console through start and ends. /k keeps the inner one open after
  // the install so that its output can be read, and && prints the closing line only if winget
  // succeeded.
  EXPECT_EQ(starts[0]["argv"], base::Json::array({"cmd", "/c", "start", "Installer FFmpeg", "cmd", "/k",
                                                   "winget install --id Gyan.FFmpeg -e --source winget && echo. && "
                                                   "echo Termine. Vous pouvez fermer cette fenetre."}));
  const auto consoles = ops("console");
  ASSERT_EQ(consoles.size(), 1u);
  EXPECT_EQ(consoles[0]["title"], "Installer FFmpeg");
  const std::string out = consoles[0]["output"];
  EXPECT_NE(out.find("Successfully installed\n\nTermine. Vous pouvez fermer cette fenetre.\n"), std::string::npos) << out;

  // What winget put in place is found through the package folder and the link folder.
  FfmpegPlaces p = wall::ffmpeg_places(*sim_);
  // These two places come before the package folder in the search, so an ffmpeg on the machine's
  // own PATH would be found first.
  p.path_env.reset();
  p.exe_dir.reset();
  auto found = wall::first_regular_file(wall::ffmpeg_candidates(p));
  ASSERT_TRUE(found.has_value());
  EXPECT_NE(found->string().find("Gyan.FFmpeg"), std::string::npos) << *found;
  EXPECT_EQ(std::system((found->string() + " -hide_banner -version >/dev/null 2>&1").c_str()), 0) << "it runs";
}

TEST_F(FfmpegInstall, FallsBackToTheDownloadPageAndReportsTheSecondFailure) {
  // The failed start is journalled as well, so the fallback is the second entry.
  ASSERT_TRUE(sim_->fail_next("run", 1).ok());
  ASSERT_TRUE(call("isla", "install_ffmpeg").ok());
  auto starts = ops("spawn_detached");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1]["argv"], base::Json::array({"explorer", "https://ffmpeg.org/download.html"}));

  // Now the fallback fails too, and the error returned names the explorer.
  ASSERT_TRUE(sim_->fail_next("run", 2).ok());
  auto r = call("isla", "install_ffmpeg");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("explorer"), std::string::npos) << r.error();
}

}  // namespace
