/*
 * Checks the desk helpers against a simulated desktop: which windows count as visible, whether
 * something covers a monitor or a point, how the web view's drop target reaches its other windows,
 * and how the battery is read. Before each test the fixture builds a new sim whose windows mostly
 * differ from a plain one in a single trait and carry it as their class name. Tests find windows
 * by that class, change the sim by removing windows, making one full screen or setting the power,
 * and ask the helper again. Handles and window order therefore come from the sim, never from fixed
 * numbers.
 */
#include <gtest/gtest.h>

#include "desk/cover.h"
#include "desk/power_state.h"
#include "desk/window_handle.h"
#include "platform/sim/control.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "test_support/temp_dir.h"

namespace {
using base::Json;
using platform::Hwnd;
using platform::Point;
using platform::Rect;

// Describes a window of 400 by 400 at 100,100. An extra key replaces the whole value, so a row
// that gives its own rect drops the default one completely, and may use x, y, width and height
// instead of the edges.
Json app(const char* cls, Json extra = Json::object()) {
  Json w{{"class", cls}, {"exe", std::string(cls) + ".exe"}, {"rect", {{"left", 100}, {"top", 100}, {"right", 500}, {"bottom", 500}}}};
  for (const auto& [k, v] : extra.items()) w[k] = v;
  return w;
}

class DesktopHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scenario = sim::default_scenario_json();
    // Replaces the default windows. Most rows share the same rect on purpose: a point in Plain
    // also lies in the others, so a test shows which of them count.
    scenario["windows"] = Json::array({
        app("Plain"),
        app("Cloaked", {{"cloaked", true}}),
        app("Minimised", {{"minimized", true}}),
        app("Hidden", {{"visible", false}}),
        app("Faded39", {{"alpha", 39}}),
        app("Faded40", {{"alpha", 40}}),
        app("ClickThrough", {{"clickThrough", true}}),
        app("NoActivate", {{"exStyle", 0x08000000}}),
        app("Borderless", {{"style", 0x80000000u | 0x10000000u}, {"rect", {{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}}}}),
        app("Browser", {{"maximized", true}}),
        app("Windows.UI.Core.CoreWindow", {{"style", 0x80000000u}, {"rect", {{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}}}}),
    });
    scenario["layout"] = "older";
    sim_ = std::move(sim::SimPlatform::create({dir_.path(), scenario}).value());
    // The older desktop's WorkerW pair is top level once the desktop has made it.
    auto& w = sim_->windows();
    // Without this step there would be no such window, and the check that WorkerW is left out
    // would prove nothing.
    w.send_message_timeout(w.find_window(std::string("Progman"), std::nullopt), 0x052C, 0xD, 1, 0, 1000);
    // A layered window of ours that uses a colour key only (no alpha).
    platform::CreateWindowParams p{"Quillbeam.WebView", "key", 0x80000000u | 0x10000000u, 0x00080000u, {600, 600, 700, 700}, 0, 0};
    // Placed from 600 to 700, away from the points the coverage test asks about.
    colour_key_ = w.create_window(p);
  }

  // Gives the first window of that class, or 0 if there is none. The cover helpers take 0 as
  // "ignore no window", so a misspelt class there would quietly test something else.
  Hwnd by_class(const std::string& cls) {
    const Json snap = sim_->snapshot();
    for (const auto& w : snap["windows"])
      if (w["class"] == cls) return sim::hwnd_from_json(w["hwnd"]).value();
    return 0;
  }

  std::vector<std::string> visible_classes() {
    std::vector<std::string> out;
    for (const auto& w : desk::visible_window_rects(sim_->windows())) out.push_back(sim_->windows().get_class_name(w.hwnd));
    return out;
  }

  // Declared before the sim, so it is destroyed after it and the directory lasts as long as the
  // sim that was given its path.
  test_support::TempDir dir_;
  std::unique_ptr<sim::SimPlatform> sim_;
  Hwnd colour_key_ = 0;
};

TEST_F(DesktopHelpers, VisibleWindowsLeaveOutWhatNobodySees) {
  const auto classes = visible_classes();
  auto has = [&](const std::string& c) { return std::find(classes.begin(), classes.end(), c) != classes.end(); };
  // Faded40 here and Faded39 among the dropped ones mark the limit: a window counts as seen from
  // alpha 40 up.
  for (const char* kept : {"Plain", "Faded40", "Borderless", "Browser", "Windows.UI.Core.CoreWindow", "Quillbeam.WebView"})
    EXPECT_TRUE(has(kept)) << kept;
  for (const char* dropped : {"Cloaked", "Minimised", "Hidden", "Faded39", "ClickThrough", "NoActivate", "Progman", "WorkerW"})
    EXPECT_FALSE(has(dropped)) << dropped;
  EXPECT_TRUE(has("Shell_TrayWnd")) << "the taskbar covers the bottom of the monitor";
  for (const auto& w : desk::visible_window_rects(sim_->windows())) {
    if (w.hwnd == by_class("Plain")) {
      // The window's own rect is 100,100 to 500,500. The visible frame is 7 pixels less on the
      // left, right and bottom, and the same at the top.
      EXPECT_EQ(w.rect, (Rect{107, 100, 493, 493})) << "the visible frame, without the invisible borders";
    }
  }
}

TEST_F(DesktopHelpers, FullScreenMeansABorderlessWindowThatIsNotMaximised) {
  auto& w = sim_->windows();
  const Rect monitor{0, 0, 1920, 1080};
  EXPECT_TRUE(desk::fullscreen_app_covers(w, monitor, 0));
  EXPECT_FALSE(desk::fullscreen_app_covers(w, monitor, by_class("Borderless"))) << "the ignored window does not count";
  EXPECT_FALSE(desk::fullscreen_app_covers(w, Rect{1920, 0, 3840, 1080}, 0)) << "nothing on the second monitor";
  // The browser and the CoreWindow still fill the monitor after this, so the next answer rests on
  // what kind of window they are and not on size.
  ASSERT_TRUE(sim_->remove_window(by_class("Borderless")).ok());
  EXPECT_FALSE(desk::fullscreen_app_covers(w, monitor, 0)) << "neither the maximised browser nor the shell's CoreWindow";
  ASSERT_TRUE(sim_->set_fullscreen(by_class("Plain"), true));
  EXPECT_TRUE(desk::fullscreen_app_covers(w, monitor, 0)) << "an application gone full screen";
}

TEST_F(DesktopHelpers, PointsOnARightOrBottomEdgeAreNotCovered) {
  auto& w = sim_->windows();
  // These three fill the monitor and would cover each point below.
  for (const char* cls : {"Borderless", "Browser", "Windows.UI.Core.CoreWindow"}) ASSERT_TRUE(sim_->remove_window(by_class(cls)).ok());
  const Point inside[] = {{300, 300}};
  // The visible frame ends at 493, and that coordinate is already outside, as with Windows rects
  // in general. The last point lies in no window that is left.
  const Point edges[] = {{493, 300}, {300, 493}, {1900, 20}};
  EXPECT_TRUE(desk::points_covered(w, inside, 0));
  EXPECT_TRUE(desk::points_covered(w, inside, by_class("Plain"))) << "the window at alpha 40 is there too";
  // With Faded40 gone and Plain ignored, the windows still at this place are those that nobody
  // sees or that do not count.
  ASSERT_TRUE(sim_->remove_window(by_class("Faded40")).ok());
  EXPECT_FALSE(desk::points_covered(w, inside, by_class("Plain")));
  for (const auto& pt : edges) {
    // Asked one at a time, so that each edge gets its own answer and a failure names the point.
    const Point one[] = {pt};
    EXPECT_FALSE(desk::points_covered(w, one, 0)) << pt.x << "," << pt.y;
  }
}

// The web view's drop target, registered on its first Chrome_WidgetWin_0 child, is given to the
// children that take drops and lack it.
TEST_F(DesktopHelpers, TheDropTargetIsSharedWithTheWebViewsOtherWindows) {
  shell::ShellSetup setup;
  shell::test::TestShell sh(std::move(setup), *sim_);
  shell::WindowOptions o;
  o.label = "isla";
  ASSERT_TRUE(sh.create_window(o).ok());
  auto& w = sim_->windows();
  const Hwnd top = desk::window_hwnd(sh, "isla");
  ASSERT_NE(top, 0u);
  // A label without a window gives 0.
  EXPECT_EQ(desk::window_hwnd(sh, "dock"), 0u);
  auto child = [&](const char* cls, Hwnd parent) {
    return w.create_window({cls, "", platform::ws::kChild | platform::ws::kVisible, 0, {0, 0, 10, 10}, parent, 0});
  };
  // Siblings made later come first in the enumeration: `host` is the first one found.
  const Hwnd second_host = child("Chrome_WidgetWin_0", top);
  const Hwnd host = child("Chrome_WidgetWin_0", top);
  // This one and the next are children of the host, not of the top window, so sharing has to go
  // deeper than the first level.
  const Hwnd render = child("Chrome_RenderWidgetHostHWND", host);
  const Hwnd d3d = child("Intermediate D3D Window", host);
  const Hwnd inner = child("Chrome_WidgetWin_1", top);
  const Hwnd other = child("Static", top);
  const Hwnd has_own = child("Chrome_WidgetWin_1", top);
  const std::string prop = "OleDropTargetInterface";

  desk::share_drop_target(sh, w, "isla");
  EXPECT_EQ(w.get_prop(render, prop), 0u) << "no target yet: nothing to share";
  // The target goes to the host that is found second, which must not be used as a source.
  ASSERT_TRUE(w.register_drag_drop(second_host, 0xBBBB));
  desk::share_drop_target(sh, w, "isla");
  EXPECT_EQ(w.get_prop(render, prop), 0u) << "only the first host is a source";

  ASSERT_TRUE(w.register_drag_drop(host, 0xAAAA));
  // A target of its own does not exempt a window: the check below expects 0xCCCC to be replaced by
  // the host's 0xAAAA.
  ASSERT_TRUE(w.register_drag_drop(has_own, 0xCCCC));
  desk::share_drop_target(sh, w, "isla");
  for (Hwnd h : {render, d3d, inner, has_own}) EXPECT_EQ(w.get_prop(h, prop), 0xAAAAu) << w.get_class_name(h);
  // The Static window is a child like the others, but its class is not one that takes drops.
  EXPECT_EQ(w.get_prop(other, prop), 0u);
  // The journal must not grow on a second pass, so sharing can be repeated without registering
  // anything again.
  const auto before = sim_->journal().size();
  desk::share_drop_target(sh, w, "isla");
  EXPECT_EQ(sim_->journal().size(), before) << "a window that has the target already is left alone";
}

TEST_F(DesktopHelpers, BatteryStatus) {
  using S = desk::PowerState;
  struct Case {
    Json power;
    // State and percent. Without a battery the percent is 0; with a battery whose charge is
    // unknown it is 255, and the state stays unknown even though the charger is connected.
    S want;
  } cases[] = {
      {{{"battery", false}}, {S::kUnknown, 0}},
      {{{"battery", true}, {"charger", true}, {"percent", nullptr}}, {S::kUnknown, 255}},
      {{{"battery", true}, {"charger", false}, {"percent", 40}}, {S::kOnBattery, 40}},
      {{{"battery", true}, {"charger", true}, {"percent", 80}}, {S::kOnMains, 80}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sim::apply_control(*sim_, "power", c.power).ok());
    EXPECT_EQ(desk::battery_status(sim_->power()), c.want) << c.power.dump();
  }
  // The last row left a battery at 80 percent on mains, so an unknown state can come only from the
  // failed query and not from the power settings.
  ASSERT_TRUE(sim_->fail_next("get_power_status").ok());
  EXPECT_EQ(desk::battery_status(sim_->power()).state, S::kUnknown) << "a failed query";
}

}  // namespace
