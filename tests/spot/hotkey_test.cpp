/*
 * Tests the launcher's global shortcut: which chord gets registered, what a press does, and how
 * the shortcut is released. The sim plays the keyboard and the other programs, so a test can
 * occupy a chord first and then press it. The shortcut's thread registers the chord and the toggle
 * shows up on the shell's loop, so the tests run that loop until the expected state appears. The
 * last test does the same through the whole application.
 */
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "base/thread.h"
#include "platform/sim/control.h"
#include "spot/hotkey.h"
#include "spot_fixture.h"
#include "test_support/capture_cerr.h"

namespace spot_test {
namespace {

using Keys = platform::HotKeys;
constexpr std::uint32_t kAlt = Keys::kModAlt;
constexpr std::uint32_t kCtrlAlt = Keys::kModAlt | Keys::kModControl;
constexpr int kSpace = platform::vk::kSpace;

class HotKeyTest : public SpotTest {
 protected:
  // Makes the sim treat the chord as taken by another program, so it has to be called before the
  // registration under test.
  void hold(std::uint32_t mods) {
    ASSERT_TRUE(sim::apply_control(*sim_, "hold_hot_key", {{"modifiers", mods}, {"vk", kSpace}}).ok());
  }
  void run_thread() {
    auto t = base::Thread::start("spot-hotkey", [this](std::stop_token s) { spot::spot_hotkey_thread(*sh_, *sim_, s); });
    ASSERT_TRUE(t.ok());
    // This member belongs to the derived class, so it is destroyed before the sim and the shell of
    // the base classes, which the thread's function uses.
    thread_ = std::move(*t);
  }
  // The press as the desktop view's keyboard sends it; the id it reached, if any.
  Json press(std::uint32_t mods, bool repeat = false) {
    // The id is null when the press reached no registration of ours, so callers can tell a missed
    // press from a delivered one.
    return sim::apply_control(*sim_, "press_hot_key", {{"modifiers", mods}, {"vk", kSpace}, {"repeat", repeat}}).value()["id"];
  }
  base::Thread thread_;
};

TEST_F(HotKeyTest, AltSpaceTakenFallsBackToCtrlAltSpaceInTheUiLanguage) {
  const std::vector<std::pair<state::UiLang, std::string>> cases = {
      {state::UiLang::kEnglish, "Ctrl+Alt+Space"}, {state::UiLang::kSpanish, "Ctrl+Alt+Espacio"},
      {state::UiLang::kFrench, "Ctrl+Alt+Espace"}};
  for (const auto& [lang, label] : cases) {
    // A new start for each language drops the chords held and registered in the round before; the
    // label must then follow the language set just before registering.
    start();
    hold(kAlt);
    state::set_ui_lang(lang);
    const auto got = spot::register_spot_hot_key(sim_->hot_keys());
    ASSERT_TRUE(got) << label;
    EXPECT_EQ(*got, label);
    EXPECT_FALSE(press(kAlt).is_number()) << "Alt+Space goes to the program that holds it";
    EXPECT_EQ(press(kCtrlAlt), spot::kSpotHotKeyId);
  }
  state::set_ui_lang(state::UiLang::kEnglish);
  start();
  EXPECT_EQ(spot::register_spot_hot_key(sim_->hot_keys()), "Alt+Space");
  EXPECT_FALSE(sim::apply_control(*sim_, "hold_hot_key", {{"modifiers", kAlt}, {"vk", kSpace}}).ok())
      << "another program cannot take a chord that is registered";
}

TEST_F(HotKeyTest, EachPressTogglesTheLauncherOnTheLoop) {
  start({{"foregroundRule", "windows"}});
  run_thread();
  // The command's text shows that the thread has registered its chord; a press sent earlier could
  // reach nobody.
  ASSERT_TRUE(sh_->run_until([&] { return *call("spot", "spot_hotkey") == "Alt+Space"; }));
  EXPECT_EQ(press(kAlt), spot::kSpotHotKeyId);
  ASSERT_TRUE(sh_->run_until([&] { return spot_shown(); }));
  EXPECT_EQ(sim_->windows().get_foreground_window(), spot_hwnd()) << "the hot key is the user's input: it may take the focus";
  // Held down, the chord repeats; registered without repeats, it fires once.
  EXPECT_EQ(sim_->snapshot()["hotKeys"]["registered"][0]["noRepeat"], true);
  // If repeats came through, each would toggle the launcher again, and five of them would leave it
  // hidden.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(press(kAlt, true).is_null());
  EXPECT_EQ(press(kAlt), spot::kSpotHotKeyId);
  ASSERT_TRUE(sh_->run_until([&] { return !spot_shown(); }));
  EXPECT_EQ(opens(), 1u);

  thread_.request_stop();
  // Joining first makes sure that the thread has finished its clean-up before the snapshot is
  // taken.
  thread_.join();
  EXPECT_TRUE(sim_->snapshot()["hotKeys"]["registered"].empty()) << "the thread lets the shortcut go";
}

TEST_F(HotKeyTest, WithNoChordFreeTheThreadSaysSoAndEnds) {
  start();
  hold(kAlt);
  hold(kCtrlAlt);
  test_support::CaptureCerr err;
  // Runs on the test's own thread with a token that can never ask for a stop, so the call returns
  // only if the function ends by itself.
  spot::spot_hotkey_thread(*sh_, *sim_, std::stop_token{});  // returns at once
  EXPECT_EQ(err.text(), "Buscar: ningún atajo libre\n");
  EXPECT_EQ(*call("spot", "spot_hotkey"), "");
}

// The whole program: set-up starts the thread, the hot key shows the launcher and a focus loss
// through the shell's window events hides it again.
class SpotAppTest : public app_test::AppTest {};

TEST_F(SpotAppTest, TheHotKeyShowsTheLauncherAndFocusLossHidesIt) {
  ASSERT_TRUE(start().ok());
  auto& sim_keys = *sim;
  ASSERT_TRUE(sh->run_until([&] { return !sim_keys.snapshot()["hotKeys"]["registered"].empty(); }));
  EXPECT_EQ(sim->press_hot_key(kAlt, kSpace), spot::kSpotHotKeyId);
  ASSERT_TRUE(sh->run_until([&] { return sh->is_visible("spot").value_or(false); }));
  shell::WindowEvent lost{shell::WindowEvent::Kind::kFocusLost};
  app->on_window_event("spot", lost);
  EXPECT_TRUE(sh->is_visible("spot").value_or(false)) << "a focus loss right after the show";
  // The first focus loss came with the clock unmoved since the show and was ignored; 600 ms later
  // the same event hides the launcher.
  clock.advance(std::chrono::milliseconds(600));
  app->on_window_event("spot", lost);
  // The fallback is true here and false above, so a failed visibility query fails the check in
  // both places.
  EXPECT_FALSE(sh->is_visible("spot").value_or(true));
}

}  // namespace
}  // namespace spot_test
