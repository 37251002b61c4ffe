/*
 * Runs the desktop helpers against a simulated platform whose windows differ in the traits that
 * decide visibility. The fixture writes the scenario, creates the platform from it, has the
 * desktop make its own pair of windows and adds one more by a direct call. The tests then read the
 * list of visible windows, the battery state and the journal, and use the simulator's controls to
 * change the power supply or make a query fail.
 */
#include <gtest/gtest.h>

#include "platform/sim/control.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"
#include "test_support/temp_dir.h"
#include "wall/desktop.h"

namespace {
using base::Json;
using platform::Hwnd;
using platform::Point;
using platform::Rect;

// Fields in extra replace the defaults whole and are not merged: a rect given as x, y, width and
// height takes the place of the one with left, top, right and bottom.
Json app(const char* cls, Json extra = Json::object()) {
  Json w{{"class", cls}, {"exe", std::string(cls) + ".exe"}, {"rect", {{"left", 100}, {"top", 100}, {"right", 500}, {"bottom", 500}}}};
  for (const auto& [k, v] : extra.items()) w[k] = v;
  return w;
}

class DesktopHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scenario = sim::default_scenario_json();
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
    // Without this message there would be no WorkerW pair to leave out, and the check that it is
    // dropped would show nothing.
    w.send_message_timeout(w.find_window(std::string("Progman"), std::nullopt), 0x052C, 0xD, 1, 0, 1000);
    // A layered window of ours that uses a colour key only (no alpha).
    platform::CreateWindowParams p{"Quillbeam.WebView", "key", 0x80000000u | 0x10000000u, 0x00080000u, {600, 600, 700, 700}, 0, 0};
    colour_key_ = w.create_window(p);
  }

  // Takes the first window of that class from a fresh snapshot; 0 means there is none.
  Hwnd by_class(const std::string& cls) {
    const Json snap = sim_->snapshot();
    for (const auto& w : snap["windows"])
      if (w["class"] == cls) return sim::hwnd_from_json(w["hwnd"]).value();
    return 0;
  }

  std::vector<std::string> visible_classes() {
    std::vector<std::string> out;
    for (const auto& w : wall::visible_window_rects(sim_->windows())) out.push_back(sim_->windows().get_class_name(w.hwnd));
    return out;
  }

  test_support::TempDir dir_;
  std::unique_ptr<sim::SimPlatform> sim_;
  Hwnd colour_key_ = 0;
};

TEST_F(DesktopHelpers, VisibleWindowsLeaveOutWhatNobodySees) {
  const auto classes = visible_classes();
  auto has = [&](const std::string& c) { return std::find(classes.begin(), classes.end(), c) != classes.end(); };
  // The cut for faint windows lies between alpha 39 and 40: the first counts as unseen, the second
  // as covering.
  for (const char* kept : {"Plain", "Faded40", "Borderless", "Browser", "Windows.UI.Core.CoreWindow", "Quillbeam.WebView"})
    EXPECT_TRUE(has(kept)) << kept;
  for (const char* dropped : {"Cloaked", "Minimised", "Hidden", "Faded39", "ClickThrough", "NoActivate", "Progman", "WorkerW"})
    EXPECT_FALSE(has(dropped)) << dropped;
  EXPECT_TRUE(has("Shell_TrayWnd")) << "the taskbar covers the bottom of the monitor";
  for (const auto& w : wall::visible_window_rects(sim_->windows())) {
    if (w.hwnd == by_class("Plain")) {
      // The window spans 100 to 500 both ways; 7 pixels come off the left, right and bottom, none
      // off the top.
      EXPECT_EQ(w.rect, (Rect{107, 100, 493, 493})) << "the visible frame, without the invisible borders";
    }
  }
}

TEST_F(DesktopHelpers, BatteryStatus) {
  using S = wall::PowerState;
  // Without a percentage the state is unknown even on the charger, and 255 stands for the missing
  // figure; without a battery the figure is 0.
  struct Case {
    Json power;
    S want;
  } cases[] = {
      {{{"battery", false}}, {S::kUnknown, 0}},
      {{{"battery", true}, {"charger", true}, {"percent", nullptr}}, {S::kUnknown, 255}},
      {{{"battery", true}, {"charger", false}, {"percent", 40}}, {S::kOnBattery, 40}},
      {{{"battery", true}, {"charger", true}, {"percent", 80}}, {S::kOnMains, 80}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sim::apply_control(*sim_, "power", c.power).ok());
    EXPECT_EQ(wall::battery_status(sim_->power()), c.want) << c.power.dump();
  }
  // The last case left the simulator on mains at 80 %, so an unknown state here comes from the
  // failed query and not from the settings.
  ASSERT_TRUE(sim_->fail_next("get_power_status").ok());
  EXPECT_EQ(wall::battery_status(sim_->power()).state, S::kUnknown) << "a failed query";
}

TEST_F(DesktopHelpers, TheDesktopPictureIsSetAgain) {
  // SetUp may have left entries in the journal, so growth is measured from here.
  const auto before = sim_->journal().size();
  wall::refresh_static_wallpaper(sim_->shell_items());
  const auto after = sim_->journal(0);
  ASSERT_GT(after.size(), before);
  EXPECT_EQ(after.back().op, "set_desktop_wallpaper");
  EXPECT_EQ(after.back().args["path"], "C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg") << "the same picture again";
}

}  // namespace
