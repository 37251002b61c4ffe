// The dock's watcher on the sim, tick by tick: the page's events, the click-through switch, the
// cover and full-screen tests, the taskbar kept hidden, the window's styles and the state sent.
#include <fstream>

#include "dock/dock_state.h"
#include "dock/dock_window.h"
#include "dock/taskbar_hide.h"
#include "dock_watch_fixture.h"

namespace {
using namespace dock_test;
using platform::Point;


TEST_F(DockWatchTest, EventsAndClickThroughFollowTheCursor) {
  tick();
  EXPECT_EQ(payloads("dock:visible"), std::vector<Json>{true}) << "on the first tick";
  EXPECT_TRUE(click_through());

  sim->set_cursor(over_dock);
  tick(2);
  EXPECT_EQ(payloads("dock:hover"), std::vector<Json>{true});
  EXPECT_FALSE(click_through());
  sim->set_cursor(kAway);
  tick(2);
  EXPECT_EQ(payloads("dock:hover"), (std::vector<Json>{true, false}));
  EXPECT_TRUE(click_through());

  // At the screen edge beside the dock: clicks are taken, nothing is hovered.
  sim->set_cursor(at_depth(640, 1));
  tick();
  EXPECT_FALSE(click_through());
  EXPECT_EQ(payloads("dock:hover").size(), 2u);
  sim->set_cursor(kAway);
  tick();
  EXPECT_TRUE(click_through());

  // The visible flag is told again every 2 s, on ticks 7, 47, ...
  EXPECT_EQ(payloads("dock:visible").size(), 2u) << "tick 7";
  tick(39);
  EXPECT_EQ(payloads("dock:visible").size(), 2u);
  tick();
  EXPECT_EQ(payloads("dock:visible"), (std::vector<Json>{true, true, true}));
}

TEST_F(DockWatchTest, NothingIsWatchedWhileOffOrWithoutGeometry) {
  change_config([](state::Config& c) { c.dock = false; });
  sim->set_cursor(over_dock);
  tick(12);
  EXPECT_TRUE(sh->events().empty());

  // The page has not reported its rectangle: the state is still sent, nothing else.
  change_config([](state::Config& c) { c.dock = true; });
  dock::dock_shared(*sh)->set_hit_rect({});
  tick(10);
  EXPECT_EQ(payloads("dock:state").size(), 1u) << "tick 21";
  EXPECT_TRUE(payloads("dock:visible").empty());
  EXPECT_TRUE(payloads("dock:hover").empty());

  dock::dock_shared(*sh)->set_hit_rect({660, 300, 600, 70});
  dock::dock_shared(*sh)->invalidate_placement();
  tick(3);
  EXPECT_TRUE(payloads("dock:visible").empty()) << "the placement was invalidated";
  dock::dock_shared(*sh)->store_placement(placement());
  tick();
  EXPECT_EQ(payloads("dock:visible"), std::vector<Json>{true});
  EXPECT_EQ(payloads("dock:hover"), std::vector<Json>{}) << "not hovered before visible was sent";
  tick();
  EXPECT_EQ(payloads("dock:hover"), std::vector<Json>{true});
}

TEST_F(DockWatchTest, TheStateIsSentOnceAndAgainAfterAChange) {
  next_state.items = {{"::start", "Start", "start", true, true, false, false}};
  next_state.autohide = "smart";
  tick();
  EXPECT_EQ(payloads("dock:state"), std::vector<Json>{state::dock_state_json(next_state)});
  tick(30);
  EXPECT_EQ(payloads("dock:state").size(), 1u);

  next_state.items.push_back({"C:\\Apps\\a.exe", "A", "app", false, false, true, true});
  tick(9);
  EXPECT_EQ(payloads("dock:state").size(), 1u) << "built every 10th tick";
  tick();
  EXPECT_EQ(payloads("dock:state").size(), 2u);
  EXPECT_EQ(payloads("dock:state").back(), state::dock_state_json(next_state));

  next_state.mag_level = std::numeric_limits<float>::quiet_NaN();
  tick(20);
  EXPECT_EQ(payloads("dock:state").size(), 4u) << "a magLevel that is not a number is always new";

  // A window made anew gets the whole state and its visibility.
  next_state.mag_level = 1.8f;
  tick(10);
  ASSERT_TRUE(sh->destroy("dock").ok());
  tick(5);
  make_window();
  sh->take_events();
  tick(5);
  EXPECT_EQ(payloads("dock:visible"), std::vector<Json>{true});
  EXPECT_EQ(payloads("dock:state").size(), 1u);
  EXPECT_TRUE(click_through());
}

// On the product's builder: built again once the settings, the desktop's windows or the shell's
// windows changed, or the pins' files are due to be looked at again; never on an unchanged beat.
TEST_F(DockWatchTest, TheStateIsBuiltAgainOnlyOnceWhatItIsBuiltFromChanged) {
  int builds = 0;
  watcher_.reset();
  overlay_ = std::make_unique<dock::DockOverlay>(
      *sh, *sim, [&] { return ++builds, dock::build_dock_state(*sh, *sim); }, [&] { return dock::dock_stamp(*sh, *sim); });
  watcher_ = std::make_unique<overlay::Watcher>(dock::kDockIdentity, *overlay_, *sh, *sim, clock, dock::kDockSchedule);
  tick();
  ASSERT_EQ(payloads("dock:state").size(), 1u);
  // The placement and the repairs of the first 3 s change the dock's own window.
  tick(60);
  int built = builds;
  tick(40);
  EXPECT_EQ(builds, built) << "nothing changed";

  // A setting that sends no refresh of its own is picked up by the next build.
  change_config([](state::Config& c) { c.dock_autohide = "always"; });
  tick(10);
  EXPECT_EQ(builds, ++built);
  EXPECT_EQ(payloads("dock:state").back()["autohide"], "always");

  // A window of another application hidden and shown again.
  const auto notes = app_window("Notepad");
  (void)sim->windows().show_window(notes, platform::ShowCmd::kHide);
  tick(10);
  EXPECT_EQ(builds, ++built);
  (void)sim->windows().show_window(notes, platform::ShowCmd::kShow);
  tick(10);
  EXPECT_EQ(builds, ++built);

  // The pins' files have no change count: they are looked at again every 5 s.
  tick(dock::kStateFilesRecheck - 20);
  EXPECT_EQ(builds, built);
  tick(20);
  EXPECT_EQ(builds, ++built);

  // A window made anew gets the whole state at once.
  ASSERT_TRUE(sh->destroy("dock").ok());
  tick();
  make_window();
  sh->take_events();
  tick(10);
  EXPECT_EQ(payloads("dock:state").size(), 1u);
}

TEST_F(DockWatchTest, CoverTestsRunOnTheFifthTickAndTuckTheDockAway) {
  ASSERT_TRUE(sim->maximize(app_window("Notepad")));
  tick(4);
  EXPECT_EQ(payloads("dock:visible"), std::vector<Json>{true});
  tick();
  EXPECT_EQ(payloads("dock:visible"), (std::vector<Json>{true, false})) << "covered from tick 5";
  EXPECT_TRUE(dock_shown()) << "only the page tucks it away";

  // Resting at the bottom edge for 120 ms brings it back.
  sh->take_events();
  sim->set_cursor(at_edge);
  tick(3);
  EXPECT_EQ(payloads("dock:visible"), std::vector<Json>{false}) << "told again on tick 7";
  tick();
  EXPECT_EQ(payloads("dock:visible"), (std::vector<Json>{false, true}));

  sim->set_cursor(kAway);
  change_config([](state::Config& c) { c.dock_autohide = "never"; });
  tick(30);
  EXPECT_EQ(payloads("dock:visible").back(), true) << "never: whatever covers it";
  sh->take_events();
  change_config([](state::Config& c) { c.dock_autohide = "always"; });
  ASSERT_TRUE(sim->restore(app_window("Notepad")));
  tick(20);
  EXPECT_EQ(payloads("dock:visible").front(), false) << "always: uncovered too";
}

TEST_F(DockWatchTest, OverAFullScreenApplicationTheWindowIsHiddenAndShownAgain) {
  change_config([](state::Config& c) { c.dock_autohide = "never"; });
  ASSERT_TRUE(sim->set_fullscreen(app_window("Notepad"), true));
  tick(5);
  EXPECT_EQ(payloads("dock:visible"), (std::vector<Json>{true, false}));
  tick(8);
  EXPECT_TRUE(dock_shown());
  tick();
  EXPECT_FALSE(dock_shown()) << "450 ms after it was tucked away";

  // Over the hidden dock's zone: no hover, nothing shown.
  sim->set_cursor(over_dock);
  tick(10);
  EXPECT_TRUE(payloads("dock:hover").empty());
  EXPECT_FALSE(dock_shown());

  // 400 ms at the edge with a full-screen application in front.
  sim->set_cursor(at_edge);
  tick(8);
  EXPECT_FALSE(dock_shown());
  tick();
  EXPECT_TRUE(dock_shown());
  EXPECT_TRUE(ex_style() & platform::ws_ex::kTopmost);
  EXPECT_EQ(payloads("dock:visible"), (std::vector<Json>{true, false, false, true})) << "with tick 7's";
}

TEST_F(DockWatchTest, TheTaskbarIsHiddenAgainOnlyWhileItsStateIsBackedUp) {
  auto& w = sim->windows();
  const auto bars = dock::find_taskbar_windows(w);
  ASSERT_EQ(bars.size(), 2u);
  auto any_shown = [&] { return w.is_window_visible(bars[0]) || w.is_window_visible(bars[1]); };
  auto all_shown = [&] { return w.is_window_visible(bars[0]) && w.is_window_visible(bars[1]); };

  change_config([](state::Config& c) { c.hide_taskbar = true; });
  tick(4);
  EXPECT_TRUE(all_shown()) << "no backup: the exit could not bring it back";

  // A backup that another program leaves is found by the slow look (every 100 ticks from tick
  // 2's), not on every tick: no tick touches the disk.
  const auto backup = dir() / dock::kTrayBackupFile;
  std::ofstream(backup) << R"({"state":2})";
  tick(96);
  EXPECT_TRUE(all_shown()) << "tick 100";
  tick(2);
  EXPECT_FALSE(any_shown()) << "tick 102";
  (void)w.show_window(bars[1], platform::ShowCmd::kShow);
  ASSERT_TRUE(any_shown());
  tick(2);
  EXPECT_FALSE(any_shown()) << "hidden again on the next even tick";

  // A change of the taskbar's state is looked at on the next even tick: here the backup is gone.
  std::filesystem::remove(backup);
  dock::reset_dock_placement(*sh);
  (void)w.show_window(bars[1], platform::ShowCmd::kShow);
  tick(2);
  EXPECT_TRUE(w.is_window_visible(bars[1]));

  change_config([](state::Config& c) { c.hide_taskbar = false; });
  (void)w.show_window(bars[0], platform::ShowCmd::kShow);
  tick(4);
  EXPECT_TRUE(w.is_window_visible(bars[0]));
}

TEST_F(DockWatchTest, StylesAndTheDropTargetAreRepairedEveryThreeSeconds) {
  auto& w = sim->windows();
  const std::uint32_t repaired = platform::ws_ex::kNoActivate | platform::ws_ex::kToolWindow;
  w.set_window_long(dock_hwnd(), platform::WindowLong::kExStyle, ex_style() & ~repaired);
  auto child = [&](const char* cls) {
    return w.create_window({cls, "", platform::ws::kChild | platform::ws::kVisible, 0, {0, 0, 1920, 380}, dock_hwnd(), 0});
  };
  const auto source = child("Chrome_WidgetWin_0");
  const auto render = child("Chrome_RenderWidgetHostHWND");
  ASSERT_TRUE(w.register_drag_drop(source, 0xD0D0));
  tick(19);
  EXPECT_EQ(ex_style() & repaired, 0u);
  EXPECT_EQ(w.get_prop(render, "OleDropTargetInterface"), 0u);
  tick();
  EXPECT_EQ(ex_style() & repaired, repaired) << "on the 20th tick";
  EXPECT_EQ(w.get_prop(render, "OleDropTargetInterface"), 0xD0D0u);
}

}  // namespace
