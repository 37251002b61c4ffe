/*
 * Checks how lists of startable applications are built from the applications folder and from
 * Start-menu shortcuts, and how long the finished list is reused. Collecting shortcuts only
 * appends to a list; sort_and_dedupe then orders it and drops repeats. The cache test moves a test
 * clock by hand, so the exact second of expiry can be checked without waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "base/unicode.h"
#include "spot/app_list.h"
#include "spot_fixture.h"
#include "test_support/temp_dir.h"

namespace spot_test {
namespace {

namespace fs = std::filesystem;
using spot::AppEntry;

std::vector<std::string> names(const std::vector<AppEntry>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.name);
  return out;
}

// The served list is JSON, so this overload lets it be compared by name like the entries above; a
// name that is not a string throws.
std::vector<std::string> names(const Json& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e["name"].get<std::string>());
  return out;
}

void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  // The temporary stream is closed at the end of the statement, so the file is on disk before the
  // next listing. The parent folders come first because opening a file does not create them.
  std::ofstream(p) << "x";
}

// Runs the listing before returning, so the cache test needs no threads.
const shell::SpawnBlocking kInline = [](std::function<void()> work) { work(); };

TEST(AppList, SortsByLowerCaseNameAndDropsNamesEqualButForAsciiCase) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {{"Notepad", "NOTEPAD"}, {"Notepad"}},
      {{"éclair", "ÉCLAIR"}, {"éclair", "ÉCLAIR"}},  // only ASCII letters fold
      {{"apple", "Apple Music", "apple"}, {"apple", "Apple Music"}},
      {{"paint", "Calc", "ZIP", "b"}, {"b", "Calc", "paint", "ZIP"}},
  };
  for (const auto& c : cases) {
    std::vector<AppEntry> list;
    // Keys number the input, k0, k1 and so on, to tell which of several equal names was kept.
    for (std::size_t i = 0; i < c.in.size(); ++i) list.push_back({c.in[i], "k" + std::to_string(i)});
    spot::sort_and_dedupe(list);
    EXPECT_EQ(names(list), c.want) << c.in.front();
    if (c.in.front() == "Notepad") EXPECT_EQ(list.front().key, "k0") << "the first of the run stays, with its own key";
  }
}

TEST(AppList, TheApplicationsFolderDropsUninstallersAndReadmesButKeepsHelp) {
  const std::vector<platform::ShellItems::AppEntry> items = {
      {"Uninstall Foo", "foo.uninstall", {}}, {"Foo Readme", "foo.readme", {}}, {"Léame primero", "leame", {}},
      {"Foo Help", "foo.help", {}},           {"", "unnamed", {}},              {"No id", "", {}},
      {"Calculadora", "Microsoft.WindowsCalculator_8wekyb3d8bbwe!App", {}}};
  const auto list = spot::folder_apps(items);
  // Two of seven remain. Entries with an empty name or an empty id go too, the rest is sorted by
  // name, and each key is the folder prefix followed by the id.
  EXPECT_EQ(list, (std::vector<AppEntry>{{"Calculadora", "shell:AppsFolder\\Microsoft.WindowsCalculator_8wekyb3d8bbwe!App"},
                                         {"Foo Help", "shell:AppsFolder\\foo.help"}}));
}

TEST(AppList, StartMenuLinksDownToThreeLevelsWithoutHelpPages) {
  test_support::TempDir dir;
  const fs::path programs = dir.path();
  touch(programs / "Editor.LNK");
  touch(programs / "Foo Help.lnk");
  touch(programs / "Release Notes.lnk");
  touch(programs / "notes.txt");
  touch(programs / "a" / "b" / "c" / "Three.lnk");
  // Folder c is three levels below the start and still searched; d is the fourth, so Four is left
  // out.
  touch(programs / "a" / "b" / "c" / "d" / "Four.lnk");
  std::vector<AppEntry> list;
  const std::vector<std::string_view> words = {"help", "release notes"};
  spot::collect_start_menu_links(programs, 0, list, words);
  spot::sort_and_dedupe(list);
  EXPECT_EQ(names(list), (std::vector<std::string>{"Editor", "Three"}));
  // The name loses its extension, whatever its case, while the key keeps the full path as spelled
  // on disk.
  EXPECT_EQ(list.front().key, (programs / "Editor.LNK").string());
}

TEST_F(SpotTest, TheListIsServedFromTheCacheFor300SecondsAndTheDocksPickerNeverCaches) {
  start();
  const auto start_menu = sim_->files().known_folder(platform::KnownFolder::kPrograms);
  ASSERT_TRUE(start_menu);
  const auto first = names(spot::spot_apps(*sh_, *sim_, clock_, kInline));
  ASSERT_FALSE(first.empty()) << "the sim's Start-menu shortcuts";
  EXPECT_TRUE(std::is_sorted(first.begin(), first.end(),
                             [](const auto& a, const auto& b) { return base::to_lower_full(a) < base::to_lower_full(b); }));
  EXPECT_NE(std::find(first.begin(), first.end(), "Google Chrome"), first.end());

  touch(*start_menu / "Zeta.lnk");
  clock_.advance(299s);
  EXPECT_EQ(names(spot::spot_apps(*sh_, *sim_, clock_, kInline)), first) << "still from the cache";
  EXPECT_EQ(names(spot::dock_apps(*sim_, kInline)).back(), "Zeta") << "the dock's picker lists anew";
  // 299 + 1 = 300: the list is already stale at exactly 300 seconds, not one later.
  clock_.advance(1s);
  EXPECT_EQ(names(spot::spot_apps(*sh_, *sim_, clock_, kInline)).back(), "Zeta");

  // A listing that never runs is an empty list, cached like any other.
  clock_.advance(300s);
  // The spawner drops the work without running it, so the call has to notice that and return, not
  // wait for a result.
  EXPECT_EQ(spot::spot_apps(*sh_, *sim_, clock_, [](std::function<void()>) {}), Json::array());
}

}  // namespace
}  // namespace spot_test
