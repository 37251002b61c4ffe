// The music buttons: the installed application or the web player, started through Explorer.
#include <fstream>

#include "isla/music_apps.h"
#include "isla_fixture.h"

namespace {
using namespace isla_test;
namespace fs = std::filesystem;

// Checks which target the music buttons hand to Explorer, judged by what lies in the sim's
// application data folders. A test creates the files or folders of an installation, calls
// open_music and reads the started programs back from the sim's journal. The journal grows through
// a test, so a mark taken before the call separates its start from earlier ones.
class MusicTest : public IslaTest {
 protected:
  fs::path known(platform::KnownFolder f) { return *sim_->files().known_folder(f); }
  void make(const fs::path& p, bool dir) {
    // A stream does not create folders, so a file needs its parent made first.
    fs::create_directories(dir ? p : p.parent_path());
    if (!dir) std::ofstream(p) << "MZ";
  }
  // The programs started since `since`; each without a console window.
  std::vector<Json> started(std::uint64_t since = 0) {
    std::vector<Json> out;
    for (const auto& r : sim_->journal(since))
      if (r.op == "spawn_detached") {
        EXPECT_EQ(r.args.value("noWindow", false), true) << r.args.dump();
        out.push_back(r.args["argv"]);
      }
    return out;
  }
  // The number of the last journal record, or 0 when there is none; started then returns what came
  // after it.
  std::uint64_t mark() {
    const auto j = sim_->journal();
    return j.empty() ? 0 : j.back().seq;
  }
};

TEST_F(MusicTest, TheInstalledApplicationOrTheWebPlayerOpensThroughExplorer) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, bool>> entries;  // under roaming ("R/...") or local ("L/...") data; dir or file
    const char* app;
    const char* target;
  };
  // Package folders are matched by the start of their name: AppleMusicWin_x counts, the shorter
  // AppleMusic does not, and the web player opens instead.
  const Case cases[] = {
      {"the classic Spotify", {{"R/Spotify/Spotify.exe", false}}, "spotify", "spotify:"},
      {"the Store Spotify", {{"L/Packages/SpotifyAB.SpotifyMusic_zpdnekdrzrea0", true}}, "spotify", "spotify:"},
      {"no Spotify", {{"L/Packages/SpotifyAB.Spotify", true}}, "spotify", "https://open.spotify.com/"},
      {"Apple Music by its exact name",
       {{"L/Packages/AppleInc.AppleMusicWin", true}},
       "apple",
       "shell:AppsFolder\\AppleInc.AppleMusicWin_nzyj5cx40ttqa!App"},
      {"a shorter name", {{"L/Packages/AppleInc.AppleMusic", true}}, "apple", "https://music.apple.com/"},
      {"a file counts as an entry too", {{"L/Packages/AppleInc.AppleMusicWin_x", false}}, "apple",
       "shell:AppsFolder\\AppleInc.AppleMusicWin_nzyj5cx40ttqa!App"},
  };
  start();
  const fs::path roaming = known(platform::KnownFolder::kRoamingAppData);
  const fs::path local = known(platform::KnownFolder::kLocalAppData);
  for (const auto& c : cases) {
    for (const auto& [rel, dir] : c.entries) make((rel[0] == 'R' ? roaming : local) / fs::path(rel.substr(2)), dir);
    const auto since = mark();
    ASSERT_TRUE(call("isla", "open_music", {{"app", c.app}}).ok()) << c.what;
    EXPECT_EQ(started(since), (std::vector<Json>{Json{"explorer", c.target}})) << c.what;
    // Removes this case's installation, or the classic Spotify would still be found in the case
    // that expects none.
    fs::remove_all(roaming / "Spotify");
    fs::remove_all(local / "Packages");
  }
}

TEST_F(MusicTest, AnUnknownServiceStartsNothingAndAFailedStartIsReported) {
  start();
  EXPECT_EQ(call("isla", "open_music", {{"app", "Spotify"}}).error(), "app desconocida");
  EXPECT_FALSE(call("isla", "open_music", {{"app", 3}}).ok());
  EXPECT_TRUE(started().empty());
  // With no package present this would open the web player, so the error comes from the failed
  // start alone.
  ASSERT_TRUE(sim_->fail_next("run").ok());
  EXPECT_FALSE(call("isla", "open_music", {{"app", "apple"}}).ok());
}

}  // namespace
