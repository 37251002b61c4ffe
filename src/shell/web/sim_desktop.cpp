/*
 * Collects close messages and file drags from the simulated platform in two queues and tells the
 * listeners that something came; a listener then empties a queue with the matching take call.
 * Snapshots and controls go straight through to the platform. One mutex guards the queues and the
 * listener map, and it is released before a listener runs.
 */
#include "shell/web/sim_desktop.h"

#include "platform/sim/control.h"
#include "platform/sim/sim_file_drag.h"

namespace shell::web {

namespace {

std::string phase_name(sim::FileDragEvent::Phase p) {
  using P = sim::FileDragEvent::Phase;
  return p == P::kEnter ? "enter" : p == P::kDrop ? "drop" : p == P::kLeave ? "leave" : "over";
}

}  // namespace

SimDesktop::SimDesktop(sim::SimPlatform& sim) : sim_(sim) {
  sim_.set_message_handler([this](platform::Hwnd h, std::uint32_t msg, std::uintptr_t, std::intptr_t) {
    if (msg == platform::wm::kClose) queue([&] { closes_.push_back(h); });
  });
  sim_.file_drag().set_handler([this](const sim::FileDragEvent& e) {
    queue([&] { drags_.push_back({phase_name(e.phase), e.hwnd, e.paths, e.screen}); });
  });
}

SimDesktop::~SimDesktop() {
  sim_.file_drag().set_handler(nullptr);
  sim_.set_message_handler(nullptr);
}

// Adds under the lock, then wakes the listeners without it.
void SimDesktop::queue(const std::function<void()>& add) {
  // Callbacks are copied out because one may call a take method or unsubscribe, which lock mu_
  // themselves; std::mutex is not recursive, so running them under the lock would deadlock.
  std::vector<std::function<void()>> wake;
  {
    std::lock_guard lock(mu_);
    add();
    for (const auto& [_, fn] : listeners_) wake.push_back(fn);
  }
  for (const auto& fn : wake) fn();
}

base::Json SimDesktop::snapshot() { return sim_.snapshot(); }

base::Result<base::Json> SimDesktop::control(std::string_view op, const base::Json& args) {
  return sim::apply_control(sim_, op, args);
}

std::uint64_t SimDesktop::subscribe(std::function<void()> on_change) {
  // The platform's id is also the key in listeners_, so one id ends both subscriptions in
  // unsubscribe.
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

std::vector<FileDrag> SimDesktop::take_file_drags() {
  std::lock_guard lock(mu_);
  return std::exchange(drags_, {});
}

}  // namespace shell::web
