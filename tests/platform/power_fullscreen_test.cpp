/*
 * Checks sim state that the user or the machine changes from outside the program: power supply,
 * full-screen windows and the desktop picture. Changes go in through apply_control, through the
 * scenario or through the sim's own methods, and are read back through the platform interfaces the
 * program uses. Control calls with bad values have to be refused.
 */
#include <gtest/gtest.h>

#include "platform/sim/control.h"
#include "sim_fixture.h"

namespace {
using namespace platform;
using base::Json;
using sim_test::make_sim;
using sim_test::scenario_with;
using sim_test::SimTest;

TEST(SimPower, FollowsTheChargerAndTheChargeAndCanFail) {
  test_support::TempDir dir;
  auto sim = make_sim(dir.path());
  ASSERT_TRUE(sim);
  auto desktop = sim->power().get_power_status();
  ASSERT_TRUE(desktop);
  EXPECT_FALSE(desktop->has_battery) << "the default is a desktop computer";
  EXPECT_TRUE(desktop->on_ac);
  EXPECT_FALSE(desktop->percent);

  // Keys that are left out keep their value, which the next two calls rely on: they send only the
  // charger or only the percent.
  ASSERT_TRUE(sim::apply_control(*sim, "power", Json{{"battery", true}, {"charger", true}, {"percent", 64}}).ok());
  auto charging = *sim->power().get_power_status();
  EXPECT_TRUE(charging.has_battery && charging.on_ac && charging.charging);
  EXPECT_EQ(charging.percent, 64);

  ASSERT_TRUE(sim::apply_control(*sim, "power", Json{{"charger", false}}).ok()) << "other keys stay";
  auto draining = *sim->power().get_power_status();
  EXPECT_FALSE(draining.on_ac);
  // Nobody sets charging directly; it ends here because the charger is gone.
  EXPECT_FALSE(draining.charging);
  EXPECT_EQ(draining.percent, 64);

  // An explicit null clears the charge, unlike a missing key, which leaves it as it was.
  ASSERT_TRUE(sim::apply_control(*sim, "power", Json{{"percent", nullptr}}).ok());
  EXPECT_FALSE(sim->power().get_power_status()->percent) << "a charge the system does not know";
  EXPECT_EQ(sim->snapshot()["power"], (Json{{"battery", true}, {"charger", false}, {"percent", nullptr}, {"saver", false}, {"secondsLeft", nullptr}}));

  // Above 100, text instead of a boolean, and a key that does not exist.
  for (const Json& bad : {Json{{"percent", 101}}, Json{{"charger", "yes"}}, Json{{"volts", 5}}})
    EXPECT_FALSE(sim::apply_control(*sim, "power", bad).ok()) << bad.dump();

  ASSERT_TRUE(sim->fail_next("get_power_status").ok());
  EXPECT_FALSE(sim->power().get_power_status());
  EXPECT_TRUE(sim->power().get_power_status()) << "one failure only";
}

TEST(SimPower, StartsFromTheScenario) {
  test_support::TempDir dir;
  auto sim = make_sim(dir.path(), scenario_with({{"power", {{"battery", true}, {"charger", false}, {"percent", 20}}}}));
  ASSERT_TRUE(sim);
  auto s = *sim->power().get_power_status();
  EXPECT_TRUE(s.has_battery);
  EXPECT_FALSE(s.on_ac);
  EXPECT_EQ(s.percent, 20);
  // The scenario's values are checked as well: a bad percent stops the sim from being created.
  EXPECT_FALSE(sim::SimPlatform::create({dir.path() / "b", scenario_with({{"power", {{"percent", -1}}}})}).ok());
}

// The Edge window of the default scenario sits on the second monitor (1920..3840).
TEST_F(SimTest, FullScreenIsBorderlessOverTheWholeMonitorAndGoesBack) {
  auto snap = sim_->snapshot();
  Hwnd edge = 0;
  for (const auto& w : snap["windows"])
    if (w["class"] == "Chrome_WidgetWin_1") edge = sim_test::hwnd_of(w["hwnd"]);
  ASSERT_NE(edge, 0u);
  // Rectangle and style are saved before the switch, as leaving full screen has to bring back
  // exactly these.
  const Rect before = *win().get_window_rect(edge);
  const auto style_before = win().get_window_long(edge, WindowLong::kStyle);

  ASSERT_TRUE(sim::apply_control(*sim_, "fullscreen", Json{{"hwnd", std::to_string(edge)}}).ok());
  EXPECT_EQ(*win().get_window_rect(edge), (Rect{1920, 0, 3840, 1080}));
  // A framed window's visible bounds can be smaller than its rectangle because of the invisible
  // resize borders; here both must agree.
  EXPECT_EQ(*win().get_frame_bounds(edge), (Rect{1920, 0, 3840, 1080})) << "no invisible borders without a frame";
  const auto style = win().get_window_long(edge, WindowLong::kStyle);
  EXPECT_EQ(style & ws::kThickFrame, 0u);
  EXPECT_EQ(style & ws::kCaption, 0u);
  // Full screen is a state of its own and not a maximised window, even though it fills the
  // monitor.
  EXPECT_FALSE(win().is_zoomed(edge));
  EXPECT_EQ(win().get_foreground_window(), edge);
  // The enumeration runs from the top down, so after skipping the topmost windows the first one
  // left has to be the full-screen window.
  for (Hwnd h : win().enum_windows()) {
    if (win().get_window_long(h, WindowLong::kExStyle) & ws_ex::kTopmost) continue;
    EXPECT_EQ(h, edge) << "it comes to the top of the normal band";
    break;
  }

  ASSERT_TRUE(sim_->minimize(edge));
  ASSERT_TRUE(sim_->restore(edge));
  // Minimising must not end full screen or fall back to the rectangle from before it.
  EXPECT_EQ(*win().get_window_rect(edge), (Rect{1920, 0, 3840, 1080})) << "restored from the taskbar: still full screen";

  ASSERT_TRUE(sim::apply_control(*sim_, "fullscreen", Json{{"hwnd", std::to_string(edge)}, {"on", false}}).ok());
  EXPECT_EQ(*win().get_window_rect(edge), before);
  EXPECT_EQ(win().get_window_long(edge, WindowLong::kStyle), style_before);

  ASSERT_TRUE(sim_->set_fullscreen(edge, true));
  ASSERT_TRUE(sim_->maximize(edge));
  EXPECT_TRUE(win().is_zoomed(edge)) << "maximising leaves full screen";
  // The frame is back, so the style bits taken away by full screen are restored on this path too,
  // not only by switching it off.
  EXPECT_NE(win().get_window_long(edge, WindowLong::kStyle) & ws::kThickFrame, 0u);
  EXPECT_FALSE(sim::apply_control(*sim_, "fullscreen", Json{{"hwnd", "12345"}}).ok());

  // The given rectangle only picks the monitor: 100..900 lies on the first one, so the window
  // covers 0..1920 rather than the second screen.
  auto game = sim_->add_window(Json{{"class", "UnityWndClass"}, {"exe", "game.exe"}, {"fullscreen", true},
                                    {"rect", {{"x", 100}, {"y", 100}, {"width", 800}, {"height", 600}}}});
  ASSERT_TRUE(game.ok()) << game.error();
  EXPECT_EQ(*win().get_window_rect(*game), (Rect{0, 0, 1920, 1080})) << "a window that starts full screen";
}

TEST_F(SimTest, TheUserCanPickAnotherDesktopPicture) {
  EXPECT_EQ(sim_->shell_items().desktop_wallpaper(), "C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg");
  ASSERT_TRUE(sim::apply_control(*sim_, "desktop_wallpaper", Json{{"path", "C:\\Users\\alex\\Pictures\\mar.jpg"}}).ok());
  EXPECT_EQ(sim_->shell_items().desktop_wallpaper(), "C:\\Users\\alex\\Pictures\\mar.jpg");
  // The path is also written to the registry, so code that reads the setting there sees the same
  // picture as the shell call.
  EXPECT_EQ(*sim_->registry().get_value(Hive::kCurrentUser, "Control Panel\\Desktop", "Wallpaper"),
            RegValue::sz("C:\\Users\\alex\\Pictures\\mar.jpg"));
  // A path that is not text is refused.
  EXPECT_FALSE(sim::apply_control(*sim_, "desktop_wallpaper", Json{{"path", 5}}).ok());
}

}  // namespace
