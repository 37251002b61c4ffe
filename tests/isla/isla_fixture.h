// The wallpaper tests' sim, test shell and shared state, with the island's own record on a
// manual clock and its watcher driven tick by tick.
#pragma once

#include <chrono>
#include <memory>

#include "isla/island.h"
#include "isla/watcher.h"
#include "wall/wall_fixture.h"

namespace isla_test {

using namespace std::chrono_literals;
using base::Json;

class IslaTest : public wall_test::WallTest {
 protected:
  void start(const Json& patch = Json::object(), const std::string& config_json = "") {
    WallTest::start(patch, config_json);
    isla_ = isla::register_isla_state(*sh_, clock_);
  }

  // Starts the island's watcher on the manual clock; `tick` then drives it.
  void watch() {
    island_ = std::make_unique<isla::IslaOverlay>(*sh_, *sim_, *isla_);
    watcher_ = std::make_unique<overlay::Watcher>(isla::kIslaIdentity, *island_, *sh_, *sim_, clock_);
  }
  // `n` ticks, 50 ms apart, each followed by the loop jobs it posted.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock_.advance(overlay::kTick);
      watcher_->tick();
      sh_->run_pending();
    }
  }

  void change_config(const std::function<void(state::Config&)>& f) {
    auto s = state_->lock();
    f(s->config);
  }

  platform::Hwnd isla_hwnd() { return sh_->native_handle("isla").value_or(0); }
  platform::Rect isla_rect() { return sim_->windows().get_window_rect(isla_hwnd()).value_or(platform::Rect{}); }
  bool isla_shown() { return sim_->windows().is_window_visible(isla_hwnd()); }
  bool click_through() {
    return sim_->windows().get_window_long(isla_hwnd(), platform::WindowLong::kExStyle) & platform::ws_ex::kTransparent;
  }
  isla::IslaShared shared() {
    return isla_->with([](isla::IslaShared& s) { return s; });
  }
  // The payloads of the events of this name, in order.
  std::vector<Json> payloads(const std::string& event) {
    std::vector<Json> out;
    for (const auto& e : sent(event)) out.push_back(e.payload);
    return out;
  }

  base::ManualClock clock_;
  std::shared_ptr<isla::IslaState> isla_;
  std::unique_ptr<isla::IslaOverlay> island_;
  std::unique_ptr<overlay::Watcher> watcher_;
};

}  // namespace isla_test
