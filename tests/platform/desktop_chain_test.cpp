/*
 * Checks that the simulated desktop lets a window be placed between the desktop background and the
 * icons, as a wallpaper needs. A helper performs the whole sequence through the platform
 * interface: find Progman, send it the spawn message, see which layout resulted, then reparent and
 * order the window. The tests run it on scenarios with different layouts and compare window
 * relations, paint order, hit testing and the journal of calls. The helper returns the name of the
 * step that failed, so a failing comparison shows where the chain broke.
 */
#include <gtest/gtest.h>

#include "platform/sim/control.h"
#include "sim_fixture.h"

namespace {
using namespace platform;
using sim_test::hwnd_of;
using sim_test::paint_index;

// Pins `wall` behind the desktop icons the way the wallpaper code does; "" on success.
std::string pin_behind_icons(Windows& w, Monitors& m, Hwnd wall, Rect mon) {
  const Hwnd progman = w.find_window("Progman", std::nullopt);
  if (!progman) return "Progman";
  // Both forms of the message are sent and their answers ignored; what counts is which windows can
  // be found afterwards. This has to come before any search for a WorkerW.
  w.send_message_timeout(progman, wm::kSpawnWorker, 0xD, 1, smto::kNormal, 1000);
  w.send_message_timeout(progman, wm::kSpawnWorker, 0, 0, smto::kNormal, 1000);
  int vx = 0, vy = 0;
  // A child's position counts from its parent's corner, which here is the corner of the virtual
  // screen. With monitors at 0 and -1920, vx is -1920, so the primary monitor's window goes to x =
  // 0 - (-1920) = 1920.
  for (const auto& d : m.enum_display_monitors()) vx = std::min(vx, d.rect.left), vy = std::min(vy, d.rect.top);
  const int x = mon.left - vx, y = mon.top - vy;
  // A WorkerW that is a child of Progman marks the newer layout; otherwise the search further down
  // looks among the top-level windows.
  if (const Hwnd worker = w.find_window_ex(progman, 0, "WorkerW", std::nullopt)) {
    const Hwnd defview = w.find_window_ex(progman, 0, "SHELLDLL_DefView", std::nullopt);
    // The layered style must be there before the alpha, which is refused without it. 255 keeps the
    // window fully opaque.
    w.set_window_long(wall, WindowLong::kExStyle, w.get_window_long(wall, WindowLong::kExStyle) | ws_ex::kLayered);
    w.set_layered_alpha(wall, 255);
    if (!w.set_parent(wall, progman)) return "SetParent";
    // Inserting after the icon view puts the window directly below it. The WorkerW is then moved
    // below the window, which gives the order icons, wallpaper, WorkerW.
    if (!w.set_window_pos(wall, defview ? defview : hwnd_insert::kTop, x, y, mon.width(), mon.height(),
                          swp::kShowWindow | swp::kNoActivate))
      return "SetWindowPos";
    w.set_window_pos(worker, wall, 0, 0, 0, 0, swp::kNoActivate | swp::kNoMove | swp::kNoSize);
    return "";
  }
  // In the older layout the icon view sits in some top-level window, and the WorkerW wanted is the
  // next one below that. Passing `top` as the window to search after is what skips the WorkerW
  // holding the icons.
  Hwnd layer = 0;
  for (Hwnd top : w.enum_windows())
    if (w.find_window_ex(top, 0, "SHELLDLL_DefView", std::nullopt))
      if (Hwnd next = w.find_window_ex(0, top, "WorkerW", std::nullopt)) layer = next;
  if (!layer) return "WorkerW";
  if (!w.set_parent(wall, layer)) return "SetParent";
  if (!w.set_window_pos(wall, hwnd_insert::kTop, x, y, mon.width(), mon.height(), swp::kShowWindow | swp::kNoActivate))
    return "SetWindowPos";
  return "";
}

// A second monitor left of the primary one puts the virtual screen's origin at -1920.
base::Json left_monitor_scenario(const char* layout) {
  return sim_test::scenario_with({{"layout", layout},
                                  {"monitors", {{{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}, {"primary", true}},
                                                {{"x", -1920}, {"y", 0}, {"width", 1920}, {"height", 1080}}}}});
}

class DesktopChain : public ::testing::TestWithParam<const char*> {};

TEST_P(DesktopChain, WallpaperPinnedBehindTheIcons) {
  const std::string layout = GetParam();
  test_support::TempDir dir;
  auto sim = sim_test::make_sim(dir.path(), left_monitor_scenario(GetParam()));
  ASSERT_TRUE(sim);
  auto& w = sim->windows();
  const Rect primary{0, 0, 1920, 1080};
  // Created without any size: the pinning has to give the window its rectangle and show it, and
  // both are checked below.
  const Hwnd wall = sim_test::own_window(w, "Quillbeam fondo", {0, 0, 0, 0}, ws::kPopup);
  ASSERT_EQ(pin_behind_icons(w, sim->monitors(), wall, primary), "");
  // The class is written in lower case here and "Progman" in the helper, so this also checks that
  // class names match whatever their case.
  const Hwnd progman = w.find_window("progman", "Program Manager");
  EXPECT_EQ(w.get_shell_window(), progman);
  EXPECT_EQ(*w.get_window_rect(progman), (Rect{-1920, 0, 1920, 1080}));
  EXPECT_EQ(*w.get_window_rect(wall), primary) << "child coordinates start at the virtual screen's origin";
  EXPECT_TRUE(w.is_window_visible(wall));
  // Compares two truths: the root must be Progman in the newer layout and must not be in the older
  // one, where the wallpaper's top-level window is a WorkerW.
  EXPECT_EQ(w.get_ancestor(wall, Ancestor::kRoot) == progman, layout == "newer");

  const auto snap = sim->snapshot();
  Hwnd folderview = 0, defview = 0;
  for (const auto& e : snap["windows"]) {
    if (e["role"] == "folderview") folderview = hwnd_of(e["hwnd"]);
    if (e["role"] == "defview") defview = hwnd_of(e["hwnd"]);
  }
  ASSERT_TRUE(folderview && defview);
  EXPECT_EQ(snap["windows"][0]["role"], "progman") << "paint order starts with the desktop";
  EXPECT_LT(paint_index(snap, wall), paint_index(snap, folderview)) << "the wallpaper is painted before the icons";
  EXPECT_GT(paint_index(snap, wall), paint_index(snap, progman));
  // Every application window is painted after the wallpaper.
  for (const auto& e : snap["windows"]) {
    if (e["role"] == "app") {
      EXPECT_GT(paint_index(snap, hwnd_of(e["hwnd"])), paint_index(snap, folderview));
    }
  }

  const Hwnd worker_parent = w.get_parent(wall);
  if (layout == "newer") {
    EXPECT_EQ(worker_parent, progman);
    EXPECT_TRUE(w.get_window_long(progman, WindowLong::kExStyle) & ws_ex::kNoRedirectionBitmap);
    const auto kids = w.enum_child_windows(progman);
    // Progman's own children, top first: the icon view, the wallpapers, then the WorkerW.
    std::vector<std::string> classes;
    // The enumeration also goes into deeper levels, such as the icon list inside the icon view, so
    // only direct children are kept before the order is compared.
    for (Hwnd k : kids)
      if (w.get_parent(k) == progman) classes.push_back(w.get_class_name(k));
    EXPECT_EQ(classes, (std::vector<std::string>{"SHELLDLL_DefView", "QuillbeamWindow", "WorkerW"}));
  } else {
    EXPECT_EQ(w.get_class_name(worker_parent), "WorkerW");
    EXPECT_EQ(w.get_parent(defview), w.find_window_ex(0, 0, "WorkerW", std::nullopt)) << "icons live in the first WorkerW";
    const auto top = w.enum_windows();
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(top.back(), progman);
    EXPECT_EQ(top[top.size() - 2], worker_parent) << "the empty WorkerW sits right above Progman";
    EXPECT_EQ(w.get_class_name(top[top.size() - 3]), "WorkerW");
  }
  // Clicks on the desktop reach the icon view, whose root is a desktop window.
  const Hwnd hit = w.window_from_point({1500, 1000});
  EXPECT_EQ(hit, folderview);
  const auto root_class = w.get_class_name(w.get_ancestor(hit, Ancestor::kRoot));
  EXPECT_TRUE(root_class == "Progman" || root_class == "WorkerW");

  bool spawned = false, parented = false;
  for (const auto& r : sim->journal()) {
    spawned |= r.op == "send_message" && r.args["msg"] == wm::kSpawnWorker && r.args["wparam"] == 0xD;
    parented |= r.op == "set_parent" && hwnd_of(r.args["child"]) == wall;
  }
  EXPECT_TRUE(spawned && parented);

  const auto windows_before = sim->snapshot()["windows"].size();
  // The second rectangle has left -1920 and right 0, so it is 1920 wide and lands at x = 0 inside
  // the parent. The one window more than before is "second" itself, as the count was taken before
  // it was made.
  ASSERT_EQ(pin_behind_icons(w, sim->monitors(), sim_test::own_window(w, "second", {}, ws::kPopup), {-1920, 0, 0, 1080}), "");
  EXPECT_EQ(sim->snapshot()["windows"].size(), windows_before + 1) << "0x052C sent again creates no WorkerW";
}

INSTANTIATE_TEST_SUITE_P(Layouts, DesktopChain, ::testing::Values("older", "newer"));

TEST(DesktopChainLayouts, NoProgmanAndSwitchingLayoutsAtRunTime) {
  test_support::TempDir dir;
  auto sim = sim_test::make_sim(dir.path(), sim_test::scenario_with({{"layout", "no_progman"}}));
  ASSERT_TRUE(sim);
  auto& w = sim->windows();
  EXPECT_EQ(w.find_window("Progman", std::nullopt), 0u);
  EXPECT_EQ(w.get_shell_window(), 0u);
  const Hwnd wall = sim_test::own_window(w, "wall", {});
  // The helper gives up at its first step, before it has touched the window, so the same window
  // can be pinned after the layout changes.
  EXPECT_EQ(pin_behind_icons(w, sim->monitors(), wall, {0, 0, 1920, 1080}), "Progman");

  ASSERT_TRUE(sim::apply_control(*sim, "set_layout", {{"layout", "newer"}}).ok());
  ASSERT_EQ(pin_behind_icons(w, sim->monitors(), wall, {0, 0, 1920, 1080}), "");
  // Kept from before the restart, so that the message below goes to a handle whose window is gone.
  const Hwnd old_progman = w.get_shell_window();
  // The desktop restarts without Progman: our wallpaper survives as a top-level window, and
  // a message to the stale handle is not answered.
  sim->set_layout(sim::Layout::kNoProgman);
  EXPECT_TRUE(w.is_window(wall));
  EXPECT_EQ(w.get_parent(wall), 0u);
  EXPECT_EQ(*w.get_window_rect(wall), (Rect{0, 0, 1920, 1080}));
  EXPECT_FALSE(w.send_message_timeout(old_progman, wm::kSpawnWorker, 0, 0, smto::kNormal, 1000).has_value());
  EXPECT_EQ(sim->snapshot()["layout"], "no_progman");
}

}  // namespace
