// The control window's creation and placement, its watcher on a manual clock, and the window's
// three commands.
#include <gtest/gtest.h>

#include "base/clock.h"
#include "control/control.h"
#include "control/control_commands.h"
#include "control/control_watch.h"
#include "control_fixture.h"

namespace control_test {
namespace {

// Drives the real watcher against a sim window, with a manual clock in place of time. A test
// creates the window, reports the page's zones with control_hit, moves the cursor or an
// application window, and calls tick(). It then checks the events sent to the page and the native
// window's styles and position. Ticks are counted from the start of the test because some of the
// watcher's work falls on certain ticks, so an added tick shifts the later expectations. The last
// tests call the window's commands directly.
class ControlWindowTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The cursor starts away from the pill and the strip, so no hover or reveal begins until a
    // test moves it.
    sim->set_cursor(kAway, false);
    overlay_ = std::make_unique<control::ControlOverlay>(*sh, *sim);
    watcher_ = std::make_unique<overlay::Watcher>(control::kControlIdentity, *overlay_, *sh, *sim, clock,
                                                  control::kControlSchedule);
  }

  // The clock moves before the watcher looks at it, and the shell's pending work runs after each
  // tick, so its effects are in place before the next tick or assertion.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock.advance(overlay::kTick);
      watcher_->tick();
      sh->run_pending();
    }
  }

  // Gives 0 when there is no window, and rect() falls back to an empty rectangle in the same way.
  platform::Hwnd hwnd() { return sh->native_handle("control").value_or(0); }
  std::uint32_t ex_style() { return sim->windows().get_window_long(hwnd(), platform::WindowLong::kExStyle); }
  bool click_through() { return ex_style() & platform::ws_ex::kTransparent; }
  bool shown() { return sim->windows().is_window_visible(hwnd()); }
  platform::Rect rect() { return sim->windows().get_window_rect(hwnd()).value_or(platform::Rect{}); }

  static constexpr platform::Point kAway{200, 600}, kPill{1600, 20}, kStrip{1300, 0};
  base::ManualClock clock;
  // Members are destroyed in reverse order, so the watcher goes before the overlay and the clock
  // it was built on.
  std::unique_ptr<control::ControlOverlay> overlay_;
  std::unique_ptr<overlay::Watcher> watcher_;
};

TEST_F(ControlWindowTest, MadeAtTheTopRightCornerClickThroughAndNotFocusable) {
  ASSERT_TRUE(control::create_control_window(*sh, *sim).ok());
  // 380 x 640 at scale 1, with its right edge on the monitor's: 1920 - 380 = 1540.
  EXPECT_EQ(rect(), (platform::Rect{1540, 0, 1920, 640}));
  EXPECT_TRUE(click_through());
  EXPECT_TRUE(ex_style() & platform::ws_ex::kNoActivate);
  EXPECT_TRUE(ex_style() & platform::ws_ex::kTopmost);
  EXPECT_EQ(sim->windows().get_window_text(hwnd()), "Quillbeam Centro de control");
  // A second creation leaves the window as it is.
  const auto first = hwnd();
  // Moved off its place on purpose: if the second creation placed the window again, the left edge
  // would be back at 1540.
  ASSERT_TRUE(sh->set_position("control", 10, 10).ok());
  ASSERT_TRUE(control::create_control_window(*sh, *sim).ok());
  EXPECT_EQ(hwnd(), first);
  EXPECT_EQ(rect().left, 10);
  control::close_control_window(*sh);
  EXPECT_FALSE(sh->has_window("control"));
  // Closing a window that is already gone has to be harmless.
  control::close_control_window(*sh);
}

TEST_F(ControlWindowTest, PlacementErrors) {
  // There is no window to place yet. The reply is the same in English and in French, so callers
  // can compare it whatever the interface language.
  EXPECT_EQ(control::place_control_window(*sh, *sim).error(), "apagado");
  state::set_ui_lang(state::UiLang::kFrench);
  EXPECT_EQ(control::place_control_window(*sh, *sim).error(), "apagado");
}

TEST_F(ControlWindowTest, FollowsAPrimaryMonitorAtAnotherScale) {
  ASSERT_TRUE(sim->set_monitors({{"\\\\.\\DISPLAY1", {0, 0, 2560, 1440}, 1.25, true}}).ok());
  ASSERT_TRUE(control::create_control_window(*sh, *sim).ok());
  // Both sizes scale: 380 x 1.25 = 475 gives the left edge 2560 - 475 = 2085, and 640 x 1.25 = 800
  // gives the height.
  EXPECT_EQ(rect(), (platform::Rect{2085, 0, 2560, 800}));
}

TEST_F(ControlWindowTest, TheWatcherAnnouncesSetsClickThroughAndPlacesAgain) {
  ASSERT_TRUE(control::create_control_window(*sh, *sim).ok());
  // Undoes the click-through and, on the next line, the position that creation set, so the first
  // tick has to restore both itself.
  ASSERT_TRUE(sh->set_ignore_cursor_events("control", false).ok());
  ASSERT_TRUE(sh->set_position("control", 0, 0).ok());
  tick();
  EXPECT_EQ(payloads("control:visible"), (std::vector<Json>{true}));
  EXPECT_TRUE(click_through()) << "set on the first tick with the window";
  EXPECT_EQ(rect().left, 1540) << "placed on tick 1";
  // Told again on ticks 7, 47, ...
  tick(6);
  EXPECT_EQ(payloads("control:visible").size(), 2u);
  // Ticks 8 to 46 add nothing; the next is tick 47, 40 after the last repeat.
  tick(39);
  EXPECT_EQ(payloads("control:visible").size(), 2u);
  tick();
  EXPECT_EQ(payloads("control:visible").size(), 3u);
}

TEST_F(ControlWindowTest, HoveringTheReportedPillTakesClicks) {
  ASSERT_TRUE(control::create_control_window(*sh, *sim).ok());
  tick();
  sim->set_cursor(kPill);
  tick();
  EXPECT_TRUE(payloads("control:hover").empty()) << "no zone reported yet";
  control::control_hit(*sh, {40, 6, 150, 28}, std::nullopt);
  tick();
  EXPECT_EQ(payloads("control:hover"), (std::vector<Json>{true}));
  EXPECT_FALSE(click_through());
  // The open panel: the cursor moves into it and stays hovering.
  control::control_hit(*sh, {40, 6, 150, 28}, base::HitRect{8, 42, 344, 400});
  // Below the pill but inside the panel, which spans 1548 to 1892 across and 42 to 442 down.
  sim->set_cursor({1700, 300});
  tick();
  // Hover is sent when it changes, so moving from the pill to the panel adds no event.
  EXPECT_EQ(payloads("control:hover").size(), 1u);
  // The cursor has not moved. Removing the panel's zone is enough to end the hover and let clicks
  // through again.
  control::control_hit(*sh, {40, 6, 150, 28}, std::nullopt);
  tick();
  EXPECT_EQ(payloads("control:hover"), (std::vector<Json>{true, false}));
  EXPECT_TRUE(click_through());
}

TEST_F(ControlWindowTest, ACoveredPillIsTuckedAwayAndRevealedFromTheStrip) {
  ASSERT_TRUE(control::create_control_window(*sh, *sim).ok());
  control::control_hit(*sh, {40, 6, 150, 28}, std::nullopt);
  // This rectangle lies over all three cover points of the pill, 1610, 1655 and 1700 at row 20.
  ASSERT_TRUE(sim->move_window(app_window("Notepad"), {1500, 0, 1900, 400}));
  tick(3);  // the cover test runs on tick 3
  EXPECT_EQ(payloads("control:visible"), (std::vector<Json>{true, false}));
  EXPECT_TRUE(shown()) << "only a full-screen application hides the window";
  sim->set_cursor(kStrip);
  // Tick 4 is the first to see the cursor in the strip and starts the dwell, so tick 6 is at 100
  // ms and tick 7 at 150 ms.
  tick(3);
  EXPECT_EQ(payloads("control:visible").size(), 2u) << "100 ms";
  tick();
  // Revealed on tick 7, which also tells it again.
  EXPECT_EQ(payloads("control:visible"), (std::vector<Json>{true, false, true, true}));
}

TEST_F(ControlWindowTest, AFullScreenApplicationHidesTheWindowUntilTheStripShowsIt) {
  ASSERT_TRUE(control::create_control_window(*sh, *sim).ok());
  tick();
  ASSERT_TRUE(sim->set_fullscreen(app_window("Notepad"), true));
  tick(2);
  EXPECT_EQ(payloads("control:visible"), (std::vector<Json>{true, false}));
  EXPECT_FALSE(shown());
  sim->set_cursor(kStrip);
  // The dwell starts on tick 4, which puts tick 11 at 350 ms and tick 12 at the 400 ms that a
  // full-screen application requires.
  tick(8);
  EXPECT_FALSE(shown()) << "350 ms";
  tick();
  EXPECT_TRUE(shown());
  EXPECT_TRUE(ex_style() & platform::ws_ex::kTopmost);
  // Tucked away on tick 3, told again on tick 7, shown on tick 12.
  EXPECT_EQ(payloads("control:visible"), (std::vector<Json>{true, false, false, true}));
}

TEST_F(ControlWindowTest, AMissingWindowOrSettingOffDoesNothing) {
  tick(2);
  EXPECT_TRUE(sh->events().empty());
  ASSERT_TRUE(control::create_control_window(*sh, *sim).ok());
  // The setting takes effect on the next tick without a restart. The lock is a temporary, released
  // at the end of the statement and so before the tick.
  app->lock()->config.control_center = false;
  tick(2);
  EXPECT_TRUE(sh->events().empty());
  app->lock()->config.control_center = true;
  tick();
  EXPECT_EQ(payloads("control:visible"), (std::vector<Json>{true}));
  // A window made anew is announced again.
  control::close_control_window(*sh);
  // Ticks without a window make the watcher forget what it last announced; the new window then
  // gets its own first event.
  tick(2);
  ASSERT_TRUE(control::create_control_window(*sh, *sim).ok());
  tick();
  EXPECT_EQ(payloads("control:visible"), (std::vector<Json>{true, true}));
}

TEST_F(ControlWindowTest, FocusIsTakenOnlyWhileAsked) {
  control::control_focus(*sh, *sim, true);  // no window: nothing
  ASSERT_TRUE(control::create_control_window(*sh, *sim).ok());
  control::control_focus(*sh, *sim, true);
  // The no-activate style is what keeps the window from taking focus, so it is lifted while the
  // page needs the keyboard and put back afterwards.
  EXPECT_FALSE(ex_style() & platform::ws_ex::kNoActivate);
  control::control_focus(*sh, *sim, false);
  EXPECT_TRUE(ex_style() & platform::ws_ex::kNoActivate);
}

TEST_F(ControlWindowTest, ActionsOpenTheSettingsViewOrRunAQuickAction) {
  ASSERT_TRUE(control::control_action(*sh, *sim, "settings").ok());
  // The event goes to the main window, not to the control window, and names the view to open.
  EXPECT_EQ(payloads("tovask:goto", "main"), (std::vector<Json>{"dock"}));
  ASSERT_TRUE(control::control_action(*sh, *sim, "display").ok());
  bool opened = false;
  // The sim records a launch in its journal, so the settings address is looked for there. Other
  // entries may precede it, hence the search through all of them.
  for (const auto& r : sim->journal())
    if (r.op == "spawn_detached" && r.args["argv"].dump().find("ms-settings:display") != std::string::npos) opened = true;
  EXPECT_TRUE(opened);
  state::set_ui_lang(state::UiLang::kSpanish);
  // Action names are matched with their case, so "Settings" is not "settings".
  EXPECT_EQ(control::control_action(*sh, *sim, "Settings").error(), "acción desconocida");
}

}  // namespace
}  // namespace control_test
