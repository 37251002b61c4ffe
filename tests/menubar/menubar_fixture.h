// The menu bar on the sim with a test shell, the shared state and the real command table: its
// window made, its watcher on a manual clock driven tick by tick, and what the page would call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "menubar/menubar.h"
#include "menubar/watcher.h"
#include "platform/sim/control.h"
#include "platform/sim/json_util.h"
#include "wall/wall_fixture.h"

namespace menubar_test {

using base::Json;
using platform::Hwnd;

// The error of a kill or force-quit whose process is gone, in English.
inline constexpr const char* kGone = "That app is no longer running";

class MenuBarTest : public wall_test::WallTest {
 protected:
  void begin(const Json& patch = Json::object()) {
    start(patch);
    set_menu_bar(true);
    ASSERT_TRUE(menubar::create_menubar_window(*sh_, *sim_).ok());
    overlay_ = menubar::menubar_overlay(*sh_, *sim_);
    watcher_ = std::make_unique<overlay::Watcher>(menubar::kMenuBarIdentity, *overlay_, *sh_, *sim_, clock_,
                                                  menubar::kMenuBarSchedule);
  }
  void set_menu_bar(bool on) {
    auto s = state_->lock();
    s->config.menu_bar = on;
  }
  // `n` ticks, 50 ms apart, each followed by the loop jobs it posted.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock_.advance(overlay::kTick);
      ++ticks_seen_;
      watcher_->tick();
      sh_->run_pending();
    }
  }
  // Ticks up to the next front-application tracking (every sixth tick).
  void track() { tick(6 - static_cast<int>(ticks() % 6)); }
  std::uint64_t ticks() const { return ticks_seen_; }

  base::Result<Json> page(const std::string& command, Json args = Json::object()) {
    return call("menubar", command, std::move(args));
  }
  // The payloads of the events of this name, each checked to go to the menu bar only.
  std::vector<Json> payloads(const std::string& event) {
    std::vector<Json> out;
    for (const auto& e : sh_->events())
      if (e.event == event) {
        EXPECT_EQ(e.label, "menubar") << event;
        out.push_back(e.payload);
      }
    return out;
  }
  Hwnd window(const std::string& cls) { return sim_->windows().find_window(cls, std::nullopt); }
  Hwnd bar() { return sh_->native_handle("menubar").value_or(0); }
  bool click_through() {
    return sim_->windows().get_window_long(bar(), platform::WindowLong::kExStyle) & platform::ws_ex::kTransparent;
  }
  Hwnd open_window(const Json& spec) {
    auto h = sim_->add_window(spec);
    EXPECT_TRUE(h.ok()) << h.error();
    return h.value_or(0);
  }
  base::Result<Json> control(const std::string& op, const Json& args) { return sim::apply_control(*sim_, op, args); }
  // The journal records of one operation since `since`.
  std::vector<Json> journal(const std::string& op, std::uint64_t since = 0) {
    std::vector<Json> out;
    for (const auto& r : sim_->journal(since))
      if (r.op == op) out.push_back(r.args);
    return out;
  }
  // The key chords sent since `since`, without the Alt taps that ask Windows for the foreground.
  std::vector<Json> chords(std::uint64_t since) {
    auto keys = journal("keys", since);
    std::erase_if(keys, [](const Json& k) { return k["down"] == Json::array({platform::vk::kMenu}); });
    return keys;
  }
  std::uint64_t journal_mark() {
    const auto all = sim_->journal();
    return all.empty() ? 0 : all.back().seq;
  }
  std::vector<std::vector<std::string>> taskkills() {
    std::vector<std::vector<std::string>> out;
    for (const auto& r : journal("run"))
      if (r["argv"][0] == "taskkill") out.push_back(r["argv"].get<std::vector<std::string>>());
    return out;
  }
  bool alive(platform::Pid pid) {
    for (const auto& p : sim_->processes().list())
      if (p.pid == pid) return true;
    return false;
  }

  base::ManualClock clock_;
  std::unique_ptr<overlay::Overlay> overlay_;
  std::unique_ptr<overlay::Watcher> watcher_;
  std::uint64_t ticks_seen_ = 0;
};

}  // namespace menubar_test
