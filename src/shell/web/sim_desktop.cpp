#include "shell/web/sim_desktop.h"

#include "platform/sim/control.h"

namespace shell::web {

SimDesktop::SimDesktop(sim::SimPlatform& sim) : sim_(sim) {
  sim_.set_message_handler([this](platform::Hwnd h, std::uint32_t msg, std::uintptr_t, std::intptr_t) {
    if (msg != platform::wm::kClose) return;
    std::vector<std::function<void()>> wake;
    {
      std::lock_guard lock(mu_);
      closes_.push_back(h);
      for (const auto& [_, fn] : listeners_) wake.push_back(fn);
    }
    for (const auto& fn : wake) fn();
  });
}

SimDesktop::~SimDesktop() { sim_.set_message_handler(nullptr); }

base::Json SimDesktop::snapshot() { return sim_.snapshot(); }

base::Result<base::Json> SimDesktop::control(std::string_view op, const base::Json& args) {
  return sim::apply_control(sim_, op, args);
}

std::uint64_t SimDesktop::subscribe(std::function<void()> on_change) {
  const auto id = sim_.subscribe(on_change);
  std::lock_guard lock(mu_);
  listeners_[id] = std::move(on_change);
  return id;
}

void SimDesktop::unsubscribe(std::uint64_t id) {
  sim_.unsubscribe(id);
  std::lock_guard lock(mu_);
  listeners_.erase(id);
}

std::vector<platform::Hwnd> SimDesktop::take_close_requests() {
  std::lock_guard lock(mu_);
  return std::exchange(closes_, {});
}

}  // namespace shell::web
