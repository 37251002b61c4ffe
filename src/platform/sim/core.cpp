/*
 * Keeps callbacks behind small locks of their own and runs them on copies after the lock is
 * released, so that a subscriber or a message handler may call back in without deadlock.
 */
#include "platform/sim/core.h"

namespace sim {

std::uint64_t Notifier::subscribe(std::function<void()> fn) {
  std::lock_guard l(mu_);
  subs_.emplace(next_, std::move(fn));
  return next_++;
}

void Notifier::unsubscribe(std::uint64_t id) {
  std::lock_guard l(mu_);
  subs_.erase(id);
}

void Notifier::notify() {
  // Raised before the callbacks run, so a subscriber that reads version() sees the new number.
  ++version_;
  std::vector<std::function<void()>> fns;
  {
    std::lock_guard l(mu_);
    for (const auto& [id, fn] : subs_) fns.push_back(fn);
  }
  // The loop walks the copy, so a callback may unsubscribe itself here; one removed after the copy
  // still gets this call.
  for (const auto& fn : fns) fn();
}

Core::Core(std::filesystem::path root_, Scenario scenario_, platform::Pid own_pid_, std::string own_exe_)
    : root(std::move(root_)),
      own_pid(own_pid_),
      own_exe(std::move(own_exe_)),
      scenario(std::move(scenario_)),
      model(own_pid, shell_pid(scenario)),
      registry(root / ".sim" / "registry.json") {}

void Core::set_message_handler(MessageHandler h) {
  std::lock_guard l(handler_mu_);
  handler_ = std::move(h);
}

void Core::deliver(platform::Hwnd h, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
  MessageHandler fn;
  {
    std::lock_guard l(handler_mu_);
    fn = handler_;
  }
  if (fn) fn(h, msg, wparam, lparam);
}

bool Core::fail_now(std::string_view op) {
  if (!fail.take(op)) return false;
  journal.add("injected_failure", {{"op", op}});
  return true;
}

}  // namespace sim
