// The dock on the sim with a test shell and the shared state as start-up makes them, and the
// helpers its tests share: settings changes, windows of more programs, the dock window's rect.
#pragma once

#include <string>
#include <vector>

#include "dock/dock_shared.h"
#include "platform/sim/json_util.h"
#include "wall/wall_fixture.h"

namespace dock_test {

using base::Json;

// The default scenario's processes with Chrome added (installed, not running yet).
inline Json processes_with_chrome() {
  Json list = sim::default_scenario_json()["processes"];
  list.push_back({{"pid", 8016}, {"exe", "chrome.exe"}, {"parent", 4120},
                  {"path", "Program Files/Google/Chrome/Application/chrome.exe"}});
  return list;
}

class DockTest : public wall_test::WallTest {
 protected:
  void change_config(const std::function<void(state::Config&)>& f) {
    auto s = state_->lock();
    f(s->config);
  }
  // Opens one more application window, on top; its handle.
  platform::Hwnd open_window(const Json& spec) {
    auto h = sim_->add_window(spec);
    EXPECT_TRUE(h.ok()) << h.error();
    return h.value_or(0);
  }
  std::string drive(const std::string& rel) { return (root_.path() / "sim" / rel).string(); }
  platform::Rect dock_rect() {
    const auto h = sh_->native_handle("dock").value_or(0);
    return sim_->windows().get_window_rect(h).value_or(platform::Rect{});
  }
  std::shared_ptr<dock::DockShared> shared() { return dock::dock_shared(*sh_); }
};

}  // namespace dock_test
