/*
 * Checks who may take the foreground in the sim. The tests alternate between the program's own
 * request, set_foreground_window, which the rule may refuse, and simulated user input, set_cursor
 * or activate, which changes who holds the right to ask. Order matters throughout, since the
 * outcome of a request depends on the window in front and on the input that came before it.
 */
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace {
using namespace platform;
using sim_test::own_window;
using sim_test::SimTest;

TEST_F(SimTest, ForegroundRefusedWhileAnotherProcessHasIt) {
  auto& w = win();
  const Hwnd notepad = w.find_window("Notepad", std::nullopt);
  const Hwnd edge = w.find_window("Chrome_WidgetWin_1", std::nullopt);
  const Hwnd mine = own_window(w, "main", {100, 100, 400, 400});
  ASSERT_EQ(w.get_foreground_window(), notepad);
  // The whole z-order is kept so that a refusal can be shown to move no window, not just to leave
  // the foreground alone.
  const auto z_before = w.enum_windows();

  EXPECT_FALSE(w.set_foreground_window(mine));
  EXPECT_EQ(w.get_foreground_window(), notepad);
  EXPECT_EQ(w.enum_windows(), z_before) << "a refusal changes nothing";
  w.show_window(mine, ShowCmd::kShow);
  EXPECT_EQ(w.get_foreground_window(), notepad) << "showing a window does not steal the foreground";
  ASSERT_TRUE(sim_test::journal_has(*sim_, "foreground_refused"));

  // The user clicks one of our windows: our process has the last input.
  sim_->set_cursor({150, 150}, true);
  // Press and release at (150, 150) fall inside the window at 100..400, which makes a full click
  // on it.
  sim_->set_cursor({150, 150}, false);
  EXPECT_TRUE(w.set_foreground_window(mine));
  EXPECT_EQ(w.get_foreground_window(), mine);
  // Two windows still come before it in the enumeration, so the top it can reach here is index 2,
  // not 0.
  EXPECT_EQ(w.enum_windows()[2], mine) << "the foreground window comes to the top";

  // While we are in front we may hand the foreground on, but not take it back after the user
  // clicked elsewhere.
  EXPECT_TRUE(w.set_foreground_window(edge));
  ASSERT_TRUE(sim_->activate(notepad));
  EXPECT_FALSE(w.set_foreground_window(mine));

  // With no foreground window anybody may take it.
  w.show_window(mine, ShowCmd::kHide);
  // Hiding our window and minimising the other three leaves no candidate to activate, hence the
  // foreground handle 0 below.
  for (Hwnd h : {notepad, edge, w.find_window("CabinetWClass", std::nullopt)}) sim_->minimize(h);
  ASSERT_EQ(w.get_foreground_window(), 0u);
  EXPECT_TRUE(w.set_foreground_window(edge));
}

TEST(ForegroundRules, SwitchesOverrideTheRule) {
  struct Case {
    const char* rule;
    bool allowed;
  };
  for (const Case c : {Case{"windows", false}, Case{"allow", true}, Case{"refuse", false}}) {
    SCOPED_TRACE(c.rule);
    test_support::TempDir dir;
    // A fresh sim for each rule keeps the foreground from one case out of the next.
    auto sim = sim_test::make_sim(dir.path(), sim_test::scenario_with({{"foregroundRule", c.rule}}));
    ASSERT_TRUE(sim);
    const Hwnd mine = own_window(sim->windows(), "main", {0, 0, 10, 10});
    EXPECT_EQ(sim->windows().set_foreground_window(mine), c.allowed);
  }
  // "refuse" holds even for our own process's input.
  test_support::TempDir dir;
  auto sim = sim_test::make_sim(dir.path());
  ASSERT_TRUE(sim);
  const Hwnd mine = own_window(sim->windows(), "main", {0, 0, 10, 10});
  sim->set_foreground_rule(sim::ForegroundRule::kRefuse);
  sim->activate(mine);
  EXPECT_EQ(sim->windows().get_foreground_window(), mine) << "a click always activates";
  // Our window is in front here, which is enough to hand the foreground on under the default rule,
  // so the refusal comes from kRefuse alone.
  EXPECT_FALSE(sim->windows().set_foreground_window(sim->windows().find_window("Notepad", std::nullopt)));
}

TEST_F(SimTest, ClickOnANoActivateWindowLeavesTheForeground) {
  auto& w = win();
  const Hwnd notepad = w.find_window("Notepad", std::nullopt);
  const Hwnd overlay = own_window(w, "dock", {0, 700, 1920, 1080}, ws::kPopup | ws::kVisible, ws_ex::kNoActivate | ws_ex::kTopmost);
  ASSERT_EQ(w.get_foreground_window(), notepad);
  // activate reports success although the foreground stays put, so its result does not tell
  // whether the window came to the front.
  EXPECT_TRUE(sim_->activate(overlay));
  EXPECT_EQ(w.get_foreground_window(), notepad);
  const Hwnd main = own_window(w, "main", {100, 100, 400, 400});
  EXPECT_TRUE(sim_->activate(main));
  EXPECT_EQ(w.get_foreground_window(), main) << "a window that may activate still does";
}

}  // namespace
