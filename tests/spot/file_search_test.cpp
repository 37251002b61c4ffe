/*
 * Tests the launcher's file search from its parts up to its command. Ranking is checked on lists
 * held in memory, and the index gets an injected walk function and a manual clock, so its lifetime
 * and its sharing between threads are tested without the disk or real waiting. The folder walk
 * then runs on real files in a temporary directory, where the expected sets hold paths relative to
 * its root. The last tests call the command through the sim and check which file paths a scenario
 * accepts.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "spot/file_search.h"
#include "spot_fixture.h"

namespace spot_test {
namespace {

namespace fs = std::filesystem;
using spot::FileEntry;

std::vector<std::string> names(const std::vector<FileEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

// The path is made up from the name and nothing is created on disk, so these entries suit only
// code that reads the entry itself.
FileEntry file(std::string name, bool dir = false) { return {name, "C:\\Users\\alex\\Documents\\" + name, dir}; }

// Runs each job on a thread of its own, as the blocking pool would; joins them at the end.
struct Threads {
  std::vector<std::jthread> all;
  // The returned function keeps a pointer to this object, so the object must outlive it and must
  // not be moved. The vector has no lock, so jobs have to be handed over from one thread at a
  // time.
  shell::SpawnBlocking spawn() {
    return [this](std::function<void()> work) { all.emplace_back(std::move(work)); };
  }
};

TEST(FileRanking, PrefixesFirstThenShorterNamesThenWalkOrder) {
  // repo-b stands before repo-a on purpose: both names have ten characters, so a sort by name
  // would swap them, while keeping the walk order does not.
  const std::vector<FileEntry> index = {file("Report.pdf"), file("annual report.docx"), file("reports", true),
                                        file("repo-b.txt"), file("repo-a.txt"), file("ÉTÉ 2026.jpg"),
                                        file("notes.md")};
  struct Case {
    std::string query;
    std::vector<std::string> want;
  };
  // For "rep" the prefix matches come first: "reports" with 7 characters, then the three names of
  // 10 in walk order. "annual report.docx" matches only inside the name and comes last. "été"
  // finds "ÉTÉ", so case is ignored beyond ASCII too, and ".md" shows that a match may sit at the
  // end of a name.
  const std::vector<Case> cases = {
      {"rep", {"reports", "Report.pdf", "repo-b.txt", "repo-a.txt", "annual report.docx"}},
      {"report", {"reports", "Report.pdf", "annual report.docx"}},
      {"été", {"ÉTÉ 2026.jpg"}},
      {".md", {"notes.md"}},
      {"zz", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(names(spot::rank_files(c.query, index)), c.want) << c.query;

  std::vector<FileEntry> many;
  // Gives "plan 40.txt" down to "plan 11.txt", all 11 characters long. With eight results kept in
  // walk order the last one is "plan 33.txt"; sorting by name would put "plan 11.txt" first.
  for (int i = 0; i < 30; ++i) many.push_back(file("plan " + std::to_string(40 - i) + ".txt"));
  many.push_back(file("old plan.txt"));
  const auto top = spot::rank_files("plan", many);
  ASSERT_EQ(top.size(), spot::kResultLimit);
  EXPECT_EQ(top.front().name, "plan 40.txt") << "equal scores and lengths keep the walk order";
  EXPECT_EQ(top.back().name, "plan 33.txt");
}

TEST(FileSearch, AQueryNeedsTwoCharactersOnceTrimmed) {
  base::ManualClock clock;
  Threads threads;
  const auto spawn_thread = threads.spawn();
  spot::FileIndex index(clock, [] { return std::vector<FileEntry>{file("ab.txt"), file("Xab.txt")}; });
  // The length is counted in characters, not bytes: "é" takes two bytes in UTF-8 and still finds
  // nothing. " AB " is trimmed and matches both names whatever their case, while "xa" occurs only
  // in "Xab.txt".
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"a", 0}, {"  a  ", 0}, {"\t\n", 0}, {"é", 0}, {"ab", 2}, {" AB ", 2}, {"xa", 1}};
  for (const auto& [q, found] : cases) EXPECT_EQ(spot::spot_files(index, spawn_thread, q).size(), found) << q;
  EXPECT_EQ(index.walks(), 1u) << "short queries never walk; the others share one index";
  const Json first = spot::spot_files(index, spawn_thread, "ab")[0];
  // Comparing the text instead of the parsed value also fixes the order of the keys and the
  // escaping of the backslashes.
  EXPECT_EQ(first.dump(), R"({"name":"ab.txt","path":"C:\\Users\\alex\\Documents\\ab.txt","dir":false})");
}

TEST(FileSearch, AFailedSearchAnswersNothing) {
  base::ManualClock clock;
  spot::FileIndex index(clock, [] { return std::vector<FileEntry>{file("ab.txt")}; });
  // The job is destroyed without running, so no result can ever arrive; the search has to notice
  // that and answer an empty array instead of waiting.
  const shell::SpawnBlocking drop = [](std::function<void()>) {};  // the pool drops the job
  EXPECT_EQ(spot::spot_files(index, drop, "ab"), Json::array());
}

TEST(FileIndex, ItLivesUnderTwoMinutes) {
  base::ManualClock clock;
  int walks = 0;
  // Each walk puts its own number in the file name, so the name read back tells which walk built
  // the index.
  spot::FileIndex index(clock, [&] {
    ++walks;
    return std::vector<FileEntry>{file("walk " + std::to_string(walks))};
  });
  EXPECT_EQ(index.entries()->at(0).name, "walk 1");
  clock.advance(119900ms);
  EXPECT_EQ(index.entries()->at(0).name, "walk 1");
  // 119,900 ms and 100 ms make exactly 120 s, so the index is already stale at the limit itself,
  // not just after it.
  clock.advance(100ms);
  EXPECT_EQ(index.entries()->at(0).name, "walk 2") << "120 s after the build";
  EXPECT_EQ(walks, 2);
}

// The launcher sends a search on every key: with a stale index they must not each walk the disk.
TEST(FileIndex, ManySearchesAtOnceStartOneWalk) {
  base::ManualClock clock;
  std::atomic<int> started{0};
  std::promise<void> gate;
  // A shared future lets more than one walk wait at the gate, so a second walk would be counted
  // and not fail in some other way.
  std::shared_future<void> open = gate.get_future().share();
  spot::FileIndex index(clock, [&] {
    // Counted before the wait, so the test sees a walk as soon as it begins, while the gate still
    // holds it there.
    ++started;
    open.wait();
    return std::vector<FileEntry>{file("ab.txt")};
  });
  constexpr int kSearches = 12;
  std::vector<std::future<std::size_t>> searches;
  // The async policy gives each search its own thread; a deferred one would not start until its
  // result was asked for, which happens only after the gate opens.
  for (int i = 0; i < kSearches; ++i)
    searches.push_back(std::async(std::launch::async, [&] { return spot::search_user_files(index, "ab").size(); }));
  // Every search is either walking or waiting for a walk.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (started + index.waiting() < kSearches && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  // These checks must not leave the test early: the futures' destructors wait for their searches,
  // which cannot finish until the gate is opened below.
  EXPECT_EQ(started.load(), 1);
  EXPECT_EQ(index.waiting(), kSearches - 1);
  gate.set_value();
  for (auto& s : searches) EXPECT_EQ(s.get(), 1u) << "the waiting searches use what the one walk built";
  EXPECT_EQ(index.walks(), 1u);
  EXPECT_EQ(started.load(), 1);
}

class WalkTest : public ::testing::Test {
 protected:
  fs::path root() { return dir_.path() / "Documents"; }
  void touch(const std::string& rel) { wall_test::write(root() / rel, "x"); }
  void folder(const std::string& rel) { fs::create_directories(root() / rel); }
  // The paths below the root that the walk lists, with a slash after folders.
  std::set<std::string> walked() {
    std::vector<FileEntry> out;
    spot::index_folder(root(), spot::kWalkDepth, out);
    std::set<std::string> got;
    for (const auto& e : out) {
      // The relative path is worked out from the text alone, so links are not resolved and a
      // dangling one still gets its own name.
      const std::string rel = fs::path(e.path).lexically_relative(root()).generic_string();
      EXPECT_EQ(fs::path(e.path).filename().string(), e.name);
      // A set would silently swallow a second listing of the same path, so the result of the
      // insertion is checked.
      EXPECT_TRUE(got.insert(rel + (e.dir ? "/" : "")).second) << "listed twice: " << rel;
    }
    return got;
  }
  test_support::TempDir dir_;
};

TEST_F(WalkTest, HiddenNamesAndToolFoldersAreLeftOut) {
  // Folder names are compared with their case: "dist" is left out and "Dist" is entered.
  // "DeskTop.INI" is dropped despite its odd case. "build" is a plain file here, and it is listed.
  for (const char* f : {"Report.pdf", ".hidden", "~$lock.docx", "DeskTop.INI", "build", "node_modules/in.txt",
                        "_cache/in.txt", "Node_Modules/seen.txt", "dist/in.txt", "AppData/in.txt", "Dist/seen.txt",
                        ".git/in.txt", "~tmp/in.txt"})
    touch(f);
  EXPECT_EQ(walked(), (std::set<std::string>{"Report.pdf", "build", "Node_Modules/", "Node_Modules/seen.txt", "Dist/",
                                             "Dist/seen.txt"}));
}

TEST_F(WalkTest, FoldersAreListedFourLevelsDownAndEnteredThreeLevels) {
  // "d" is the fourth level: it is listed but not opened, so neither "e" nor the file below it
  // appears.
  touch("a/b/c/d/e/deep.txt");
  touch("a/b/c/c.txt");
  EXPECT_EQ(walked(), (std::set<std::string>{"a/", "a/b/", "a/b/c/", "a/b/c/c.txt", "a/b/c/d/"}));
}

// The cap is tested as a folder is entered: with the index already full to just under it, one
// more folder is still opened; once past it, none is, though the folder itself is listed.
TEST_F(WalkTest, NoFolderIsOpenedOnceTheIndexHoldsMoreThanTheCap) {
  touch("x/in.txt");
  // From cap - 1, the root is opened and "x" brings the count to the cap, which is not yet past
  // it, so "x" is opened too. From the cap, "x" makes it cap + 1 and stays closed. From cap + 1,
  // not even the root is opened.
  const std::vector<std::pair<std::size_t, std::vector<std::string>>> cases = {
      {spot::kIndexCap - 1, {"x", "in.txt"}}, {spot::kIndexCap, {"x"}}, {spot::kIndexCap + 1, {}}};
  for (const auto& [before, want] : cases) {
    std::vector<FileEntry> out(before);
    spot::index_folder(root(), spot::kWalkDepth, out);
    EXPECT_EQ(names(std::vector<FileEntry>(out.begin() + static_cast<std::ptrdiff_t>(before), out.end())), want)
        << before << " entries before";
  }
}

TEST_F(WalkTest, LinksAreListedAsFilesAndNeverFollowed) {
  touch("real/inside.txt");
  fs::create_directory_symlink(root() / "real", root() / "to real");
  fs::create_directory_symlink(root(), root() / "real" / "loop");  // back to the top: a loop
  fs::create_symlink(root() / "gone", root() / "dangling");
  // No link carries a slash, so even a link to a folder counts as a file. Following "loop" would
  // have listed the tree again below itself.
  EXPECT_EQ(walked(), (std::set<std::string>{"real/", "real/inside.txt", "real/loop", "to real", "dangling"}));
}

TEST_F(WalkTest, AnUnreadableFolderIsListedAndSkipped) {
  touch("locked/secret.txt");
  touch("open.txt");
  fs::permissions(root() / "locked", fs::perms::none);
  const bool readable = ::access((root() / "locked").c_str(), R_OK) == 0;  // the superuser reads anything
  const auto got = walked();
  // Access is given back before the checks, so the folder can be emptied again whatever they find.
  fs::permissions(root() / "locked", fs::perms::owner_all);
  EXPECT_TRUE(got.count("locked/"));
  EXPECT_TRUE(got.count("open.txt"));
  if (!readable) {
    EXPECT_FALSE(got.count("locked/secret.txt"));
  }
}

TEST_F(WalkTest, TheRootsAreTheUsersMainFoldersAndNoHomeMeansNothing) {
  wall_test::write(dir_.path() / "Desktop" / "d.txt", "x");
  wall_test::write(dir_.path() / "OneDrive" / "Documents" / "o.txt", "x");
  wall_test::write(dir_.path() / "Music" / "m.mp3", "x");
  wall_test::write(dir_.path() / "Elsewhere" / "e.txt", "x");
  // The list is compared in order, so the order of the roots counts as well: Desktop, Music, then
  // the Documents folder inside OneDrive. "Elsewhere" is no root, so its file is missing.
  EXPECT_EQ(names(spot::walk_user_folders(dir_.path())), (std::vector<std::string>{"d.txt", "m.mp3", "o.txt"}));
  EXPECT_TRUE(spot::walk_user_folders(std::nullopt).empty());
}

TEST_F(SpotTest, TheCommandSearchesTheUsersFoldersOfTheSim) {
  start();
  // The leading space and the small letter check that the command trims and ignores case as the
  // direct search does.
  const auto found = call("spot", "spot_files", {{"q", " inf"}});
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ((*found)[0]["name"], "Informe anual.docx");
  EXPECT_EQ((*found)[0]["path"], (sim_->root() / "Users/alex/Documents/Informe anual.docx").string());
  const auto folders = call("spot", "spot_files", {{"q", "proyectos"}});
  ASSERT_EQ(folders->size(), 1u);
  EXPECT_EQ((*folders)[0]["dir"], true);
  EXPECT_FALSE(call("spot", "spot_files", {{"q", 5}}).ok()) << "the query must be text";
}

// The scenario's files of the user's folders stay below the profile folder.
TEST(ScenarioUserFiles, PathsArePlainNamesBelowTheProfile) {
  // Covers climbing out of the profile, an absolute path, a backslash, an empty path and empty
  // components at the end or in the middle; each must make the whole scenario fail to load.
  for (const char* bad : {"../outside.txt", "Documents/../../x", "/etc/x", "Documents\\x.txt", "", "Documents/", "a//b"}) {
    auto j = sim::default_scenario_json();
    j["userFiles"] = Json::array({{{"path", bad}}});
    EXPECT_FALSE(sim::load_scenario(j).ok()) << bad;
  }
  test_support::TempDir dir;
  auto j = sim::default_scenario_json();
  j["userFiles"] = Json::array({{{"path", "Documents/Nueva carpeta/plan.txt"}, {"content", "hola"}}});
  ASSERT_TRUE(sim::SimPlatform::create({dir.path(), j}).ok());
  EXPECT_TRUE(fs::exists(dir.path() / "Users/alex/Documents/Nueva carpeta/plan.txt"));
}

}  // namespace
}  // namespace spot_test
