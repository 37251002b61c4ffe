/*
 * Tests the start panel as a window: where it appears, its styles, when a focus loss hides it, and
 * its toggle command. The sim supplies monitors, cursor and foreground window, and the manual
 * clock moves the grace period after a show. One window is made at the first toggle and then only
 * shown and hidden, with an open event sent at each show. Direct calls take effect at once, while
 * the toggle command acts after it has answered, so that test runs the shell's loop.
 */
#include <gtest/gtest.h>

#include "spot/start_window.h"
#include "spot_fixture.h"

namespace spot_test {
namespace {

class StartTest : public SpotTest {
 protected:
  // Before the first toggle there is no window; the handle is then 0, which the visibility check
  // below takes as not shown.
  platform::Hwnd start_hwnd() { return sh_->native_handle(spot::kStartLabel).value_or(0); }
  bool start_shown() { return start_hwnd() && sim_->windows().is_window_visible(start_hwnd()); }
  platform::Rect start_rect() { return sim_->windows().get_window_rect(start_hwnd()).value_or(platform::Rect{}); }
  std::size_t start_opens() { return sent("start:open").size(); }
};

// The primary monitor; one left of it at 1.5 times the scale; a short one right of it that starts
// lower down; and one at 1.25 times the scale, lower than 750 logical pixels.
const Json kMonitors = Json::array({
    {{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}, {"scale", 1.0}, {"primary", true}},
    {{"x", -2560}, {"y", 0}, {"width", 2560}, {"height", 1440}, {"scale", 1.5}},
    {{"x", 1920}, {"y", 300}, {"width", 1280}, {"height", 700}, {"scale", 1.0}},
    {{"x", 3200}, {"y", 0}, {"width", 1366}, {"height", 768}, {"scale", 1.25}},
});

TEST_F(StartTest, EachShowCentresItAboveTheBottomOfTheMonitorUnderTheCursor) {
  start({{"monitors", kMonitors}, {"foregroundRule", "allow"}});
  EXPECT_FALSE(sh_->has_window("start")) << "made on first use only";
  // The panel is 800 x 680 with 70 below it, all multiplied by the scale. On the primary monitor,
  // x = (1920 - 800) / 2 = 560 and y = 1080 - 680 - 70 = 330. At scale 1.5 it is 1200 x 1020 with
  // 105 below: x = -2560 + (2560 - 1200) / 2 = -1880 and y = 1440 - 1020 - 105 = 315. On the short
  // monitor y would be 250, above its top, so it is held at 300.
  const std::pair<platform::Point, platform::Point> cases[] = {
      {{400, 300}, {560, 330}},       // its bottom 70 pixels above the monitor's
      {{-1000, 500}, {-1880, 315}},   // left of the primary monitor, at scale 1.5
      {{2000, 600}, {2160, 300}},     // too short: at the monitor's top, not above it
      {{3300, 100}, {3383, 0}},
      {{5000, 5000}, {560, 330}},     // off every monitor: the primary one
  };
  platform::Hwnd made = 0;
  std::size_t shows = 0;
  for (const auto& [cursor, at] : cases) {
    sim_->set_cursor(cursor);
    spot::toggle_start(*sh_, *sim_);
    ASSERT_TRUE(start_shown()) << cursor.x << "," << cursor.y;
    EXPECT_EQ((platform::Point{start_rect().left, start_rect().top}), at) << cursor.x << "," << cursor.y;
    EXPECT_EQ(sim_->windows().get_foreground_window(), start_hwnd()) << "it takes the focus";
    EXPECT_EQ(start_opens(), ++shows) << "start:open at every show";
    // Keeps the handle from the first round; every later round must find the same one.
    if (!made) made = start_hwnd();
    EXPECT_EQ(start_hwnd(), made) << "the window is made once";
    // Also leaves the panel hidden, so the first toggle of the next round shows it at the new
    // cursor position.
    spot::toggle_start(*sh_, *sim_);
    EXPECT_FALSE(start_shown()) << "a toggle of the visible panel hides it";
  }
  EXPECT_EQ(start_opens(), shows) << "hiding sends nothing";
  for (const auto& e : sent("start:open")) {
    EXPECT_EQ(e.label, "start");
    EXPECT_TRUE(e.payload.is_null());
  }
  EXPECT_TRUE(sent("spot:open").empty());
}

TEST_F(StartTest, ItIsAnUndecoratedPanelOnTopWithoutATaskbarButton) {
  start();
  // Puts the cursor on the primary monitor, which gives the left edge 560 and the top 330; adding
  // 800 and 680 gives 1360 and 1010.
  sim_->set_cursor({400, 300});
  spot::toggle_start(*sh_, *sim_);
  ASSERT_TRUE(start_shown());
  auto& w = sim_->windows();
  const auto style = w.get_window_long(start_hwnd(), platform::WindowLong::kStyle);
  const auto ex = w.get_window_long(start_hwnd(), platform::WindowLong::kExStyle);
  EXPECT_EQ(w.get_window_text(start_hwnd()), "Quillbeam Inicio");
  EXPECT_EQ(start_rect(), (platform::Rect{560, 330, 1360, 1010})) << "800 x 680 at scale 1";
  EXPECT_EQ(style & (platform::ws::kThickFrame | platform::ws::kCaption), 0u) << "neither resizable nor decorated";
  EXPECT_NE(ex & platform::ws_ex::kTopmost, 0u);
  // A tool window gets no taskbar button.
  EXPECT_NE(ex & platform::ws_ex::kToolWindow, 0u);
  spot::hide_start(*sh_);
  EXPECT_FALSE(start_shown());
  spot::hide_start(*sh_);
  EXPECT_FALSE(start_shown()) << "hiding a hidden panel is no error";
}

// The panel and the launcher each keep the instant of their own show.
TEST_F(StartTest, AFocusLossHidesThePanelOnlyAfterItsOwnGrace) {
  start();
  const shell::WindowEvent lost{shell::WindowEvent::Kind::kFocusLost};
  spot::on_start_window_event(*sh_, lost);
  EXPECT_FALSE(sh_->has_window("start")) << "before the first show there is nothing to hide";

  spot::toggle_start(*sh_, *sim_);
  clock_.advance(599ms);
  spot::on_start_window_event(*sh_, lost);
  EXPECT_TRUE(start_shown()) << "599 ms after the show: the show's own doing";
  // The launcher is shown 599 ms after the panel. One millisecond later the panel's age is 600 ms
  // and the launcher's is 1 ms, so an instant shared by both would wrongly keep the panel visible.
  spot::show_spot(*sh_, *sim_);
  clock_.advance(1ms);
  spot::on_start_window_event(*sh_, shell::WindowEvent{shell::WindowEvent::Kind::kFocused});
  spot::on_start_window_event(*sh_, shell::WindowEvent{shell::WindowEvent::Kind::kMoved});
  EXPECT_TRUE(start_shown()) << "only a focus loss hides it";
  spot::on_start_window_event(*sh_, lost);
  EXPECT_FALSE(start_shown()) << "600 ms after its show, though the launcher showed 1 ms ago";
  spot::on_spot_window_event(*sh_, lost);
  EXPECT_TRUE(spot_shown()) << "and the launcher keeps its own grace";

  // A new show starts a new grace period; 10 s later it is long over, and a focus loss hides the
  // panel again.
  spot::toggle_start(*sh_, *sim_);
  clock_.advance(10s);
  spot::on_start_window_event(*sh_, lost);
  EXPECT_FALSE(start_shown());
}

TEST_F(StartTest, TheToggleCommandAnswersAtOnceAndTogglesOnItsOwnThread) {
  start();
  EXPECT_EQ(*call("dock", "start_toggle"), Json(nullptr));
  // The command has answered before the panel changes, so the loop must run until it does; the
  // hide command below is checked without such a wait.
  ASSERT_TRUE(sh_->run_until([&] { return start_shown(); }));
  EXPECT_EQ(*call("start", "start_hide"), Json(nullptr));
  EXPECT_FALSE(start_shown());
  EXPECT_EQ(*call("main", "start_toggle"), Json(nullptr));
  ASSERT_TRUE(sh_->run_until([&] { return start_shown(); }));
  EXPECT_EQ(*call("dock", "start_toggle"), Json(nullptr));
  ASSERT_TRUE(sh_->run_until([&] { return !start_shown(); }));
  // Of the three toggles, the first and second show the panel and the third hides it, so only two
  // open events are sent.
  EXPECT_EQ(start_opens(), 2u);
}

}  // namespace
}  // namespace spot_test
