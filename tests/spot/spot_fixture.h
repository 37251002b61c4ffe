// The wallpaper tests' sim, test shell and shared state, with the launcher's record on a manual
// clock, and the sim's journal read by operation.
#pragma once

#include <chrono>
#include <memory>

#include "spot/spot_state.h"
#include "spot/spot_window.h"
#include "wall/wall_fixture.h"

namespace spot_test {

using namespace std::chrono_literals;
using base::Json;

class SpotTest : public wall_test::WallTest {
 protected:
  void start(const Json& patch = Json::object()) {
    WallTest::start(patch);
    spot_ = spot::register_spot_state(*sh_, clock_);
  }

  platform::Hwnd spot_hwnd() { return sh_->native_handle(spot::kSpotLabel).value_or(0); }
  bool spot_shown() { return spot_hwnd() && sim_->windows().is_window_visible(spot_hwnd()); }
  platform::Rect spot_rect() { return sim_->windows().get_window_rect(spot_hwnd()).value_or(platform::Rect{}); }
  std::size_t opens() { return sent("spot:open").size(); }

  // The arguments of the sim's journal records of this operation, in order.
  std::vector<Json> journal(const std::string& op) {
    std::vector<Json> out;
    for (const auto& r : sim_->journal())
      if (r.op == op) out.push_back(r.args);
    return out;
  }

  base::ManualClock clock_;
  std::shared_ptr<spot::SpotState> spot_;
};

}  // namespace spot_test
