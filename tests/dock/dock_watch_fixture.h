// The default sim with a test shell and the shared state, a window labelled dock placed along the
// primary monitor's bottom edge with the page's rectangle reported, and the dock's watcher on a
// manual clock, driven tick by tick with the states the test hands it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "dock/dock_shared.h"
#include "dock/dock_watch.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "sim_fixture.h"
#include "state/app_state.h"
#include "state/store.h"
#include "test_support/sim_scene.h"
#include "test_support/temp_dir.h"

namespace dock_test {

using base::Json;

class DockWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = sim::SimPlatform::create({root.path() / "sim", sim::default_scenario_json()});
    ASSERT_TRUE(made.ok()) << made.error();
    sim = std::move(*made);
    sh = std::make_unique<shell::test::TestShell>(shell_setup(), *sim);
    std::filesystem::create_directories(dir());
    auto data = state::load_state(dir(), sim->files());
    data.config.dock = true;
    app = state::register_app_state(*sh, std::move(data));
    for (const auto& m : sim->monitors().enum_display_monitors())
      if (m.primary) edge = m.work.bottom;
    ASSERT_GT(edge, 0) << "no primary monitor";
    over_dock = at_depth(960, 30);
    at_edge = at_depth(960, 1);
    make_window();
    // The bottom band of the primary monitor's work area, as the dock is placed there, with the
    // dock's 600 x 70 solid part centred: the zone is [660, 1260] along and 80 deep.
    dock::dock_shared(*sh)->store_placement(placement());
    dock::dock_shared(*sh)->set_hit_rect({660, 300, 600, 70});
    sim->set_cursor(kAway, false);
    overlay_ = std::make_unique<dock::DockOverlay>(*sh, *sim, [this] { return next_state; });
    watcher_ = std::make_unique<overlay::Watcher>(dock::kDockIdentity, *overlay_, *sh, *sim, clock, dock::kDockSchedule);
  }

  dock::Placement placement() const { return {0, edge - 380, 1920, 380, 1.0, "bottom"}; }

  void make_window() {
    ASSERT_TRUE(sh->create_window(shell::WindowOptions{.label = "dock",
                                                       .page = "dock.html",
                                                       .width = 1920,
                                                       .height = 380,
                                                       .x = 0,
                                                       .y = static_cast<double>(edge - 380),
                                                       .transparent = true,
                                                       .decorations = false,
                                                       .always_on_top = true,
                                                       .skip_taskbar = true,
                                                       .focused = false})
                    .ok());
  }

  // `n` ticks, 50 ms apart, each followed by the loop jobs it posted.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock.advance(overlay::kTick);
      watcher_->tick();
      sh->run_pending();
    }
  }

  void change_config(const std::function<void(state::Config&)>& f) {
    auto s = app->lock();
    f(s->config);
  }

  platform::Hwnd dock_hwnd() { return sh->native_handle("dock").value_or(0); }
  bool dock_shown() { return sim->windows().is_window_visible(dock_hwnd()); }
  std::uint32_t ex_style() { return sim->windows().get_window_long(dock_hwnd(), platform::WindowLong::kExStyle); }
  bool click_through() { return ex_style() & platform::ws_ex::kTransparent; }

  // The payloads of the events of this name, in order.
  std::vector<Json> payloads(const std::string& event) { return test_support::event_payloads(*sh, event, "dock"); }

  platform::Hwnd app_window(const std::string& class_name) { return test_support::app_window_of(*sim, class_name); }

  std::filesystem::path dir() const { return root.path() / "appdata"; }
  // Points at a depth below the dock's screen edge, and well away from it.
  platform::Point at_depth(int x, int depth) const { return {x, edge - depth}; }
  static constexpr platform::Point kAway{1500, 300};

  int edge = 0;  // the dock's screen edge: the work area's bottom
  platform::Point over_dock, at_edge;
  test_support::TempDir root;
  std::unique_ptr<sim::SimPlatform> sim;
  std::unique_ptr<shell::test::TestShell> sh;
  std::shared_ptr<state::AppState> app;
  base::ManualClock clock;
  state::DockState next_state;
  std::unique_ptr<dock::DockOverlay> overlay_;
  std::unique_ptr<overlay::Watcher> watcher_;
};

}  // namespace dock_test
