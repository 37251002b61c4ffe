/*
 * Checks where the launcher window is placed, when it shows and hides, and which windows may open
 * things through it. The first test gives the placement function monitors directly; the rest run a
 * simulated shell through the fixture, moving its cursor and clock and then reading the window's
 * rectangle, the events sent and the journal of system calls. The fixture's start comes first in
 * those tests, because the shell, its commands and the monitor layout are used from then on.
 */
#include <gtest/gtest.h>

#include "spot/spot_open.h"
#include "spot_fixture.h"

namespace spot_test {
namespace {

// The primary monitor, and a second one left of it at 1.5 times the scale.
const Json kTwoMonitors = Json::array({
    {{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}, {"scale", 1.0}, {"primary", true}},
    {{"x", -2880}, {"y", 0}, {"width", 2880}, {"height", 1620}, {"scale", 1.5}},
});

// The rectangles hold edges, not sizes: the left-hand monitor ends at x 0. The expected x follows
// from a window 780 wide at scale 1: (1920 - 780) / 2 = 570. At scale 1.5 the width is 1170, so
// (2880 - 1170) / 2 = 855, and from a left edge of -2880 that gives -2025. On the 640 wide
// monitor, (640 - 780) / 2 = -70 lies outside it.
TEST(SpotPosition, CentredAcrossAndNearTheTop) {
  struct Case {
    platform::Rect rect;
    double scale;
    platform::Point at;
  };
  const std::vector<Case> cases = {
      {{0, 0, 1920, 1080}, 1.0, {570, 211}},
      {{0, 0, 2880, 1620}, 1.5, {855, 317}},
      {{-2880, 0, 0, 1620}, 1.5, {-2025, 317}},
      {{0, 0, 640, 480}, 1.0, {-70, 79}},  // not clamped to the monitor
  };
  for (const auto& c : cases) {
    platform::DisplayMonitor m;
    m.rect = c.rect;
    m.scale = c.scale;
    const auto at = spot::spot_position(m);
    EXPECT_EQ(at.x, c.at.x) << c.rect.left << " at scale " << c.scale;
    EXPECT_EQ(at.y, c.at.y) << c.rect.left << " at scale " << c.scale;
  }
}

TEST_F(SpotTest, EachShowPlacesItOnTheMonitorUnderTheCursor) {
  start({{"monitors", kTwoMonitors}, {"foregroundRule", "allow"}});
  // An x of -1000 lies between -2880 and 0, so this show must pick the monitor at 1.5 times the
  // scale.
  sim_->set_cursor({-1000, 500});
  spot::show_spot(*sh_, *sim_);
  ASSERT_TRUE(spot_shown());
  EXPECT_EQ(spot_rect().left, -2025) << "the left-hand monitor";
  EXPECT_EQ(spot_rect().top, 317);
  EXPECT_EQ(sim_->windows().get_foreground_window(), spot_hwnd()) << "it takes the focus";
  EXPECT_EQ(opens(), 1u);
  EXPECT_EQ(sent("spot:open")[0].label, "spot");

  spot::toggle_spot(*sh_, *sim_);
  EXPECT_FALSE(spot_shown()) << "a toggle of the visible launcher hides it";
  EXPECT_EQ(opens(), 1u);

  // The handle is kept to prove that hiding does not destroy the window: the next show has to move
  // the same one to the other monitor.
  const auto made = spot_hwnd();
  sim_->set_cursor({400, 300});
  spot::toggle_spot(*sh_, *sim_);
  EXPECT_TRUE(spot_shown());
  EXPECT_EQ(spot_hwnd(), made) << "the window is made once";
  EXPECT_EQ(spot_rect().left, 570);
  EXPECT_EQ(spot_rect().top, 211);
  EXPECT_EQ(opens(), 2u) << "spot:open after every show";

  sim_->set_cursor({5000, 5000});
  spot::hide_spot(*sh_);
  spot::show_spot(*sh_, *sim_);
  EXPECT_EQ(spot_rect().left, 570) << "the cursor off every monitor: the primary one";
}

TEST_F(SpotTest, AFocusLossHidesItOnlyAfterTheGrace) {
  start();
  const shell::WindowEvent lost{shell::WindowEvent::Kind::kFocusLost};
  // A focus loss can arrive before the first show; handling it must not create the window as a
  // side effect.
  spot::on_spot_window_event(*sh_, lost);
  EXPECT_FALSE(sh_->has_window("spot")) << "before the first show there is nothing to hide";

  struct Case {
    std::chrono::milliseconds after;
    shell::WindowEvent::Kind kind;
    bool shown;
  };
  // The grace is 600 ms counted from the latest show, with the limit itself outside it: 599 keeps
  // the launcher, 600 hides it. Other events leave it alone however late they come.
  const std::vector<Case> cases = {
      {500ms, shell::WindowEvent::Kind::kFocusLost, true},
      {599ms, shell::WindowEvent::Kind::kFocusLost, true},
      {600ms, shell::WindowEvent::Kind::kFocusLost, false},
      {5000ms, shell::WindowEvent::Kind::kFocused, true},
      {5000ms, shell::WindowEvent::Kind::kResized, true},
  };
  for (const auto& c : cases) {
    // After the first row the launcher is still visible, so this show must restart the grace.
    // Otherwise the second row would stand at 500 + 599 = 1099 ms and the launcher would hide.
    spot::show_spot(*sh_, *sim_);
    clock_.advance(c.after);
    spot::on_spot_window_event(*sh_, shell::WindowEvent{c.kind});
    EXPECT_EQ(spot_shown(), c.shown) << c.after.count() << " ms, event " << static_cast<int>(c.kind);
  }
}

TEST_F(SpotTest, OpeningAResultHidesTheLauncherFirst) {
  start();
  // The file has to exist under the simulated root, since opening a path with nothing behind it
  // fails, as the second half of the test shows.
  wall_test::write(sim_->root() / "Users" / "alex" / "Documents" / "Informe.txt", "x");
  const std::string file = "C:\\Users\\alex\\Documents\\Informe.txt";
  spot::show_spot(*sh_, *sim_);
  ASSERT_TRUE(call("spot", "spot_open", {{"key", file}}).ok());
  EXPECT_FALSE(spot_shown());
  ASSERT_EQ(journal("shell_open").size(), 1u);
  EXPECT_EQ(journal("shell_open")[0]["target"], file);
  EXPECT_EQ(journal("shell_open")[0]["parameters"], "");

  spot::show_spot(*sh_, *sim_);
  auto failed = call("spot", "spot_open", {{"key", "C:\\nowhere.txt"}});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Couldn't open");
  EXPECT_FALSE(spot_shown()) << "hidden also when the opening fails";
}

// spot_open starts programs: a page of another window cannot use it.
TEST_F(SpotTest, OpeningIsRefusedToOtherWindows) {
  start();
  wall_test::write(sim_->root() / "Tools" / "app.exe", "MZ");
  // Shown before the refused calls, so that the last check can tell whether one of them hid it.
  spot::show_spot(*sh_, *sim_);
  const std::pair<state::UiLang, const char*> refusals[] = {
      {state::UiLang::kEnglish, "spot_open isn't available from this window"},
      {state::UiLang::kSpanish, "spot_open no está disponible desde esta ventana"},
      {state::UiLang::kFrench, "spot_open n'est pas disponible depuis cette fenêtre"},
  };
  for (const auto& [lang, refusal] : refusals) {
    state::set_ui_lang(lang);
    // The refusal depends on the calling window alone: a program that exists and a shell: folder
    // get the same text, in the language set just before.
    for (const char* label : {"main", "dock", "isla", "wall-0", "start"})
      for (const char* key : {"C:\\Tools\\app.exe", "shell:Downloads"})
        EXPECT_EQ(call(label, "spot_open", {{"key", key}}).error(), refusal) << label << " " << key;
  }
  EXPECT_TRUE(journal("shell_open").empty()) << "nothing was opened";
  EXPECT_TRUE(journal("spawn_detached").empty()) << "nothing was started";
  EXPECT_TRUE(spot_shown()) << "nor was the launcher hidden";
}

TEST_F(SpotTest, TheCommandsHideToggleAndNameTheHotKey) {
  start();
  EXPECT_EQ(*call("spot", "spot_hotkey"), "") << "no hot key registered yet";
  spot_->set_hotkey_label("Ctrl+Alt+Space");
  EXPECT_EQ(*call("main", "spot_hotkey"), "Ctrl+Alt+Space");

  EXPECT_EQ(*call("main", "spot_hide"), Json(nullptr)) << "nothing to hide yet";
  // The command answers null before the toggle has happened. The visible state may be checked only
  // after run_until has let the loop carry it out; spot_hide, by contrast, has taken effect when
  // its call returns.
  EXPECT_EQ(*call("menubar", "spot_toggle"), Json(nullptr));
  ASSERT_TRUE(sh_->run_until([&] { return spot_shown(); })) << "the toggle runs off the loop";
  EXPECT_EQ(*call("spot", "spot_hide"), Json(nullptr));
  EXPECT_FALSE(spot_shown());
  EXPECT_EQ(*call("dock", "spot_toggle"), Json(nullptr));
  ASSERT_TRUE(sh_->run_until([&] { return spot_shown(); }));
  EXPECT_EQ(*call("dock", "spot_toggle"), Json(nullptr));
  ASSERT_TRUE(sh_->run_until([&] { return !spot_shown(); }));
}

}  // namespace
}  // namespace spot_test
