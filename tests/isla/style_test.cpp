/*
 * Checks how the island's style follows from the configuration and where its window ends up. The
 * first two tests feed a config or a monitor rectangle to free functions and compare the JSON
 * text, the top offset or the point. The IslaTest cases run on the simulated desktop: start()
 * comes first, then the window is made, and its rectangle, extended style and sent events are read
 * back. The two halves meet in the offset: the style picks 6 or 0, the monitor's scale multiplies
 * it, and the result is the window's top.
 */
#include "isla_fixture.h"

namespace {
using namespace isla_test;
using isla::MonitorRect;

TEST(IslaStyle, OnlyTheExactNotchIsANotchAndABlankShortcutIsNone) {
  struct Case {
    const char* style;
    const char* shortcut;
    const char* json;
    double offset;
  };
  // Only the lowercase "notch" gets a size and the offset 0; "Notch" falls back to the pill at 6.
  // The second shortcut holds a space, a tab and the ideographic space U+3000, so the blank test
  // must know more than ASCII spaces.
  const Case cases[] = {
      {"auto", "", R"({"style":"pill","notchW":0.0,"notchH":0.0,"hardware":false,"sides":true,"mac":false,"left":"clock","right":"battery","shortcut":false})", 6},
      {"pill", " \t\u3000", R"({"style":"pill","notchW":0.0,"notchH":0.0,"hardware":false,"sides":true,"mac":false,"left":"clock","right":"battery","shortcut":false})", 6},
      {"Notch", " Spotify ", R"({"style":"pill","notchW":0.0,"notchH":0.0,"hardware":false,"sides":true,"mac":false,"left":"clock","right":"battery","shortcut":true})", 6},
      {"notch", "x", R"({"style":"notch","notchW":150.0,"notchH":30.0,"hardware":false,"sides":true,"mac":false,"left":"clock","right":"battery","shortcut":true})", 0},
  };
  for (const auto& c : cases) {
    state::Config config;
    config.isla_style = c.style;
    config.shortcut_name = c.shortcut;
    const auto style = isla::isla_style_from(config);
    // The comparison is made on the text, so the order of the keys and the "0.0" form of the sizes
    // are part of what is checked.
    EXPECT_EQ(base::to_json(isla::isla_style_json(style)), c.json) << c.style;
    EXPECT_EQ(isla::top_offset(style), c.offset) << c.style;
  }
  state::Config odd;
  odd.isla_sides = false;
  odd.notch_left = "<b>\"weather\"</b>";
  odd.notch_right = "none";
  EXPECT_EQ(base::to_json(isla::isla_style_json(isla::isla_style_from(odd))),
            R"({"style":"pill","notchW":0.0,"notchH":0.0,"hardware":false,"sides":false,"mac":false,"left":"<b>\"weather\"</b>","right":"none","shortcut":false})")
      << "the side items as stored, escaped as JSON strings";
}

TEST(IslaPlacement, CentredOnThePrimaryMonitorBelowItsTop) {
  struct Case {
    MonitorRect monitor;
    double offset;
    platform::Point at;
  };
  // At scale 1.5 the window is 420 * 1.5 = 630 wide, so x is (2560 - 630) / 2 = 965 and the offset
  // 6 becomes 9. A monitor left of the origin adds its own x: -1920 + 750 = -1170.
  const Case cases[] = {
      {{0, 0, 1920, 1080, 1.0}, 6, {750, 6}},
      {{-1920, 0, 1920, 1080, 1.0}, 6, {-1170, 6}},
      {{0, 0, 2560, 1440, 1.5}, 6, {965, 9}},
      {{0, 0, 2560, 1440, 1.5}, 0, {965, 0}},
      {{0, 0, 1366, 768, 1.25}, 6, {420, 8}},  // 525 wide; 841 / 2 truncates; 7.5 rounds up
      {{0, 0, 300, 200, 1.0}, 6, {-60, 6}},    // narrower than the window: the division truncates toward zero
  };
  for (const auto& c : cases)
    EXPECT_EQ(isla::isla_window_position(c.monitor, c.offset), c.at) << c.monitor.x << " " << c.monitor.width << " @" << c.monitor.scale;
}

TEST_F(IslaTest, ThePrimaryMonitorIsTheOneAtTheOrigin) {
  // The secondary monitor is listed first and lies at negative coordinates, so taking the first
  // entry or the leftmost one would fail here.
  start({{"monitors", Json::array({{{"x", -2560}, {"y", -200}, {"width", 2560}, {"height", 1440}, {"scale", 1.5}},
                                   {{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}, {"scale", 1.25}, {"primary", true}}})}});
  EXPECT_EQ(isla::primary_monitor_rect(sim_->monitors()), (MonitorRect{0, 0, 1920, 1080, 1.25}));
  ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
  const auto r = isla_rect();
  EXPECT_EQ(r.left, (1920 - 525) / 2);
  EXPECT_EQ(r.top, 8);
  EXPECT_EQ(r.width(), 525) << "420 logical pixels at 125 %";
  EXPECT_EQ(r.height(), 425);
}

TEST_F(IslaTest, TheWindowIsMadeOnceClickThroughOnTopWithoutTaskbarButtonOrFocus) {
  start();
  // Read before the window is made, because the check below needs the earlier foreground window to
  // show that the focus did not move.
  const auto focused = sim_->windows().get_foreground_window();
  ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
  const auto h = isla_hwnd();
  EXPECT_EQ(isla_rect(), (platform::Rect{750, 6, 1170, 346}));
  EXPECT_TRUE(isla_shown());
  EXPECT_TRUE(click_through());
  const auto ex = sim_->windows().get_window_long(h, platform::WindowLong::kExStyle);
  EXPECT_TRUE(ex & platform::ws_ex::kTopmost);
  EXPECT_TRUE(ex & platform::ws_ex::kToolWindow) << "no taskbar button";
  EXPECT_EQ(sim_->windows().get_foreground_window(), focused) << "made without taking the focus";

  // Moved and hidden by hand so that a second call that did any work would show: placing the
  // window again would bring its top back to 6.
  ASSERT_TRUE(sim_->move_window(h, {0, 500, 420, 840}));
  ASSERT_TRUE(sh_->hide("isla").ok());
  ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
  EXPECT_EQ(isla_hwnd(), h) << "one window";
  EXPECT_EQ(isla_rect().top, 500) << "the second call neither moves it";
  EXPECT_FALSE(isla_shown()) << "nor shows it again";
}

// A window that could not be placed is not left parked off-screen for a later call to count as
// made and shown.
TEST_F(IslaTest, AWindowThatCannotBePlacedIsClosedAgain) {
  start();
  // By the time the move fails the window already exists, so the error path has to close it as
  // well as report.
  ASSERT_TRUE(sim_->fail_next("set_window_pos").ok());
  const auto failed = isla::create_isla_window(*sh_, *sim_);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "the window isla could not be moved");
  EXPECT_FALSE(sh_->has_window("isla"));
  // The planted failure is used up, and handing over files makes a missing window by itself, so
  // this also covers the second way in.
  ASSERT_TRUE(isla::isla_convert_files(*sh_, *sim_, {"C:\\a.mov"}).ok());
  EXPECT_EQ(isla_rect(), (platform::Rect{750, 6, 1170, 346})) << "made and placed afresh";
}

TEST_F(IslaTest, PlacingAndRestylingTheWindow) {
  start();
  // The missing window's message follows the interface language, which is set apart from the
  // config and so is switched back at once.
  state::set_ui_lang(state::UiLang::kSpanish);
  EXPECT_EQ(isla::place_isla_window(*sh_, *sim_).error(), "La Isla está apagada");
  state::set_ui_lang(state::UiLang::kEnglish);
  isla::apply_isla_style(*sh_, *sim_);
  ASSERT_EQ(sent("isla:style").size(), 1u) << "sent even without a window";
  isla::close_isla_window(*sh_);  // nothing to close

  auto info = call("main", "isla_info");
  ASSERT_TRUE(info.ok()) << info.error();
  EXPECT_EQ((*info)["style"], "pill") << "answered without a window";

  ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
  change_config([](state::Config& c) { c.isla_style = "notch"; });
  isla::apply_isla_style(*sh_, *sim_);
  EXPECT_EQ(isla_rect().top, 0) << "a notch is glued to the top edge";
  const auto styles = payloads("isla:style");
  // One event came from the call made without a window and one from the call just above, so
  // neither making the window nor changing the config sent any.
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[1]["style"], "notch");
  EXPECT_EQ(sent("isla:style")[1].label, "isla");
  isla::close_isla_window(*sh_);
  EXPECT_FALSE(sh_->has_window("isla"));
}

}  // namespace
