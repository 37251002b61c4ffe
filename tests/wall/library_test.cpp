/*
 * Sends the wallpaper commands as the main window would and checks what each one leaves behind:
 * the reply, the stored assignments, the wall windows, the load events, the library files and the
 * desktop picture. Tests prepare their state either through commands or by writing to the shared
 * state under its lock, then read it back through snapshots. Load events and the simulator's
 * journal add up during a test, so later counts are totals or are compared with an earlier
 * reading.
 */
#include "wall/library.h"

#include "base/file.h"
#include "wall/windows.h"
#include "wall_fixture.h"

namespace {
namespace fs = std::filesystem;
using base::Json;
using wall_test::WallTest;

using wall_test::write;

class Library : public WallTest {
 protected:
  void SetUp() override {
    WallTest::SetUp();
    start();
  }
  // A user's item added straight to the library, with its files where they say.
  state::Item add(const std::string& id, const std::string& kind, const fs::path& src, std::optional<fs::path> thumb = {}) {
    // The item is put in memory and nothing else: no file is created or checked, so src may name a
    // missing file or one outside the library. The lock is held until the return, and the caller
    // gets a copy.
    state::Item i;
    i.id = id;
    i.name = id;
    i.kind = kind;
    i.src = src.string();
    if (thumb) i.thumb = thumb->string();
    auto s = state_->lock();
    s->library.push_back(i);
    return i;
  }
  // Adds the result of each comparison as 0 or 1. The total covers the whole test so far, so
  // callers take a reading first and expect a difference.
  std::size_t refreshes() {
    std::size_t n = 0;
    for (const auto& r : sim_->journal()) n += r.op == "set_desktop_wallpaper";
    return n;
  }
};

TEST_F(Library, SetWallpaperAttachesLoadsAndRefreshes) {
  auto r = call("main", "set_wallpaper", {{"monitor", 1}, {"id", "builtin-aurora"}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->is_null());
  EXPECT_TRUE(sh_->has_window("wall-1"));
  EXPECT_EQ(snapshot().config.assignments.at("1"), "builtin-aurora");
  const auto loads = sent("tovask:load");
  // Fatal on a mismatch, because loads[0] below would index an empty vector.
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].label, "wall-1");
  // rfind with position 0 is a prefix test. It also pins the order of the members: label first,
  // then item with its id leading.
  EXPECT_EQ(base::to_json(loads[0].payload).rfind(R"({"label":"wall-1","item":{"id":"builtin-aurora")", 0), 0u);
  EXPECT_EQ(snapshot().statuses.size(), 2u) << "the statuses were refreshed";
  ASSERT_TRUE(call("main", "set_wallpaper", {{"monitor", 1}, {"id", "builtin-aurora"}}).ok());
  EXPECT_EQ(sent("tovask:load").size(), 2u) << "the same id again loads again";

  // An unknown id is refused before anything is stored, so monitor 0 stays without an assignment.
  EXPECT_EQ(call("main", "set_wallpaper", {{"monitor", 0}, {"id", "gone"}}).error(), "That wallpaper no longer exists");
  EXPECT_FALSE(snapshot().config.assignments.count("0"));
  // An unknown monitor fails later than an unknown id does: the choice is already saved when the
  // missing display is noticed, but no load event goes out.
  auto far = call("main", "set_wallpaper", {{"monitor", 5}, {"id", "builtin-seda"}});
  EXPECT_EQ(far.error(), "Display not found");
  EXPECT_EQ(snapshot().config.assignments.at("5"), "builtin-seda") << "the assignment stays saved";
  EXPECT_EQ(sent("tovask:load").size(), 2u);
  EXPECT_FALSE(call("main", "set_wallpaper", {{"monitor", -1}, {"id", "builtin-seda"}}).ok());
}

TEST_F(Library, ClearClosesTheWindowAndRepaintsTheDesktop) {
  ASSERT_TRUE(call("main", "set_wallpaper", {{"monitor", 0}, {"id", "builtin-aurora"}}).ok());
  // Read after the set, so that whatever the set did to the desktop picture is not counted.
  const auto before = refreshes();
  ASSERT_TRUE(call("main", "clear_wallpaper", {{"monitor", 0}}).ok());
  EXPECT_FALSE(sh_->has_window("wall-0"));
  EXPECT_FALSE(snapshot().config.assignments.count("0"));
  EXPECT_EQ(refreshes(), before + 1);
  EXPECT_EQ(snapshot().statuses.at(0).reason, "empty");
  ASSERT_TRUE(call("main", "clear_wallpaper", {{"monitor", 1}}).ok()) << "nothing there is no failure";
  // Clearing an empty monitor still repaints once, so the two clears add exactly two.
  EXPECT_EQ(refreshes(), before + 2);
}

// Each item below stands for one way a deletion could reach too far. The files that must survive
// are written first, so that their absence at the end would mean a deletion.
TEST_F(Library, RemoveDeletesOnlyTheLibrarysOwnCopies) {
  const fs::path lib = library();
  write(lib / "wa.mp4", "v");
  write(lib / "thumbs" / "wa.jpg", "t");
  write(lib / "wb" / "index.html", "s");
  write(lib / "wb" / "js" / "x.js", "s");
  write(lib / "wc.png", "i");
  write(home() / "mine.mp4", "keep");
  write(home() / "scene" / "index.html", "keep");
  write(lib / "thumbs" / "index.html", "keep");
  add("wa", "video", lib / "wa.mp4", lib / "thumbs" / "wa.jpg");
  add("wb", "scene", lib / "wb" / "index.html");
  add("wc", "image", lib / "wc.png", lib / "wc.png");
  add("edited", "video", home() / "mine.mp4", home() / "mine.mp4");
  add("edited-scene", "scene", home() / "scene" / "index.html");
  // The parent of this src is the library folder. Deleting "the scene's folder" without a check
  // would take every other item with it.
  add("into-lib", "scene", lib / "index.html");
  add("thumbs-scene", "scene", lib / "thumbs" / "index.html");
  // Starts with the library path but resolves to the saved library list one level up, so a plain
  // text comparison of prefixes would accept it.
  add("dotdot", "video", lib / ".." / "library.json");
  {
    auto s = state_->lock();
    // Two real monitors and one key that is no monitor number. Writing the assignments here opens
    // no window, hence the explicit attach calls below.
    s->config.assignments = {{"0", "wa"}, {"1", "wa"}, {"x", "wa"}};
    s->config.favorites = {"wa"};
  }
  ASSERT_TRUE(wall::attach_wall_window(env(), 0).ok());
  ASSERT_TRUE(wall::attach_wall_window(env(), 1).ok());
  const auto before = refreshes();
  ASSERT_TRUE(call("main", "remove_item", {{"id", "wa"}}).ok());
  EXPECT_FALSE(sh_->has_window("wall-0"));
  EXPECT_FALSE(sh_->has_window("wall-1"));
  EXPECT_EQ(refreshes(), before + 1) << "once for both monitors";
  // The entries for monitors 0 and 1 go. The key "x" and the favourite still name the removed item
  // afterwards, and this is pinned as the present behaviour.
  EXPECT_EQ(snapshot().config.assignments, (std::map<std::string, std::string>{{"x", "wa"}}));
  EXPECT_EQ(snapshot().config.favorites, std::vector<std::string>{"wa"});
  EXPECT_FALSE(fs::exists(lib / "wa.mp4"));
  EXPECT_FALSE(fs::exists(lib / "thumbs" / "wa.jpg"));

  for (const char* id : {"wb", "wc", "edited", "edited-scene", "into-lib", "thumbs-scene", "dotdot"})
    ASSERT_TRUE(call("main", "remove_item", {{"id", id}}).ok()) << id;
  EXPECT_FALSE(fs::exists(lib / "wb")) << "a scene folder goes whole";
  EXPECT_FALSE(fs::exists(lib / "wc.png")) << "thumb equal to src: deleted once";
  EXPECT_TRUE(fs::exists(home() / "mine.mp4")) << "outside the library";
  EXPECT_TRUE(fs::exists(home() / "scene" / "index.html"));
  EXPECT_TRUE(fs::exists(lib / "thumbs" / "index.html")) << "never the thumbnails folder";
  EXPECT_TRUE(fs::exists(dir() / "library.json")) << "never above the library";
  EXPECT_TRUE(fs::exists(lib)) << "never the library itself";
  EXPECT_EQ(refreshes(), before + 1) << "items shown nowhere leave the desktop picture alone";

  // The first removal took the item out of the list, so the same id is now unknown. A built-in
  // gets its own message instead.
  EXPECT_EQ(call("main", "remove_item", {{"id", "wa"}}).error(), "Not found");
  EXPECT_EQ(call("main", "remove_item", {{"id", "builtin-aurora"}}).error(), "Built-in wallpapers can't be deleted");
}

// Sends several changes for one monitor without waiting between them. The last one sent must win
// in memory, on disk and on screen alike. Calls that overtook each other might show up only now
// and then, hence the 15 bursts for each case.
TEST_F(Library, WallpaperChangesSentTogetherApplyInTheOrderTheyArrived) {
  struct Case {
    const char* what;
    std::vector<const char*> ids;  // each a set_wallpaper of monitor 0, or a clear_wallpaper for ""
  };
  const Case cases[] = {
      {"four choices", {"builtin-aurora", "builtin-seda", "builtin-sakura", "builtin-ciudad"}},
      {"choices and clears", {"builtin-aurora", "", "builtin-seda", ""}},
  };
  for (const auto& c : cases)
    for (int burst = 0; burst < 15; ++burst) {
      SCOPED_TRACE(std::string(c.what) + ", burst " + std::to_string(burst));
      // Atomic, so the count holds whichever thread delivers a reply. The callbacks refer to this
      // local, so the burst waits for every reply before it ends.
      std::atomic<std::size_t> replies{0};
      for (const char* id : c.ids) {
        const bool clear = *id == '\0';
        sh_->handle_call({"main"}, clear ? "clear_wallpaper" : "set_wallpaper",
                         clear ? Json{{"monitor", 0}} : Json{{"monitor", 0}, {"id", id}},
                         shell::Reply([&](bool, Json) { ++replies; }));
      }
      ASSERT_TRUE(sh_->run_until([&] { return replies.load() == c.ids.size(); }));
      const std::string last = c.ids.back();
      // Reads the file itself, since memory could be right while an older save landed last. A file
      // that cannot be read counts as an empty object.
      const auto on_disk = Json::parse(base::read_file(dir() / "config.json").value_or("{}"))["assignments"];
      if (last.empty()) {
        ASSERT_FALSE(snapshot().config.assignments.count("0"));
        ASSERT_FALSE(on_disk.contains("0"));
        ASSERT_FALSE(sh_->has_window("wall-0"));
      } else {
        ASSERT_EQ(snapshot().config.assignments.at("0"), last);
        ASSERT_EQ(on_disk["0"], last);
        ASSERT_TRUE(sh_->has_window("wall-0"));
      }
    }
}

TEST_F(Library, RenameTrimsAndCuts) {
  add("wa", "video", library() / "wa.mp4");
  // The third case starts with U+3000, a wide space outside ASCII, so trimming has to know Unicode
  // spaces. The last shows that a blank name is stored as empty and not refused.
  struct Case {
    std::string given, stored;
  } cases[] = {
      {"  Playa  ", "Playa"},
      {std::string(100, 'x'), std::string(60, 'x')},
      {"\u3000ñandú\t", "ñandú"},
      {"   ", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(call("main", "rename_item", {{"id", "wa"}, {"name", c.given}}).ok());
    // back() is the renamed item because add() appends it.
    EXPECT_EQ(snapshot().library.back().name, c.stored);
  }
  std::string u(70, 'a');
  u = std::string("é") + u;
  ASSERT_TRUE(call("main", "rename_item", {{"id", "wa"}, {"name", u}}).ok());
  // "é" takes two bytes in UTF-8, so the first 60 characters are "é" plus 59 letters: 2 + 59 = 61
  // bytes.
  EXPECT_EQ(snapshot().library.back().name, u.substr(0, 61)) << "60 characters, not 60 bytes";
  EXPECT_EQ(call("main", "rename_item", {{"id", "builtin-aurora"}, {"name", "x"}}).error(), "Can't be renamed");
  EXPECT_TRUE(sh_->events().empty()) << "no event";
}

TEST_F(Library, FavouritesToggle) {
  // The reply is the whole list after the change. New ids go to the end, and an id that belongs to
  // no item is accepted too.
  EXPECT_EQ(*call("main", "toggle_favorite", {{"id", "builtin-seda"}}), Json::array({"builtin-seda"}));
  EXPECT_EQ(*call("main", "toggle_favorite", {{"id", "nobody-has-it"}}), Json::array({"builtin-seda", "nobody-has-it"}));
  EXPECT_EQ(*call("main", "toggle_favorite", {{"id", "builtin-seda"}}), Json::array({"nobody-has-it"}));
  std::string saved;
  // With '\0' as the delimiter, getline reads the whole file, line breaks included, because JSON
  // text holds no NUL byte.
  std::getline(std::ifstream(dir() / "config.json"), saved, '\0');
  EXPECT_NE(saved.find("nobody-has-it"), std::string::npos);
}

}  // namespace
