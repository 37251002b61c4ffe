/*
 * Keeps the island's shared record and the wake signal between threads. Holds and sizes are
 * written under the record's own lock, while the wake flag has a separate lock and condition
 * variable, so a thread parked for a wake blocks nobody using the fields.
 */
#include "isla/isla_state.h"

#include <algorithm>

namespace isla {

void IslaState::raise_wake() {
  {
    // The flag stays set until taken, so a wake raised before anyone waits is not lost; several
    // raised before a take count as one.
    std::lock_guard lock(wake_mu_);
    woke_ = true;
  }
  wake_cv_.notify_all();
}

bool IslaState::take_wake(std::stop_token stop) {
  std::unique_lock lock(wake_mu_);
  ++wake_waiters_;
  // Returns the flag's value, so a wake already raised is still taken when stop is requested too.
  const bool woke = wake_cv_.wait(lock, stop, [this] { return woke_; });
  --wake_waiters_;
  if (woke) woke_ = false;
  return woke;
}

int IslaState::waiting_for_wake() {
  std::lock_guard lock(wake_mu_);
  return wake_waiters_;
}

std::shared_ptr<IslaState> register_isla_state(shell::Shell& shell, base::Clock& clock) {
  if (auto existing = shell.state<IslaState>()) return existing;
  shell.manage<IslaState>(std::make_shared<IslaState>(clock));
  return shell.state<IslaState>();
}

std::shared_ptr<IslaState> find_isla_state(shell::Shell& shell) { return shell.state<IslaState>(); }

void hold_isla_open(shell::Shell& shell, std::uint32_t ms, bool important) {
  auto st = find_isla_state(shell);
  if (!st) return;
  const Instant until = st->clock().monotonic() + std::chrono::milliseconds(ms);
  st->with([&](IslaShared& s) {
    s.hold_until = until;
    s.hold_important = important;
  });
}

base::Status set_solid_size(shell::Shell& shell, double w, double h) {
  auto st = find_isla_state(shell);
  if (!st) return base::err("the island is not set up");
  st->with([&](IslaShared& s) {
    s.solid_w = std::clamp(w, 40.0, 420.0);
    s.solid_h = std::clamp(h, 20.0, 340.0);
  });
  return {};
}

}  // namespace isla
