// The island's holds, and IslaState, the small record that the island's commands, the raisers
// of holds and the island watcher share. A hold keeps the island visible until a deadline, also
// over a full-screen application when it is important.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/result.h"
#include "shell/shell.h"

namespace isla {

// An instant of the monotonic clock.
using Instant = std::chrono::nanoseconds;

// The fields behind IslaState's lock. Sizes are logical pixels.
struct IslaShared {
  std::optional<Instant> expanded_at;  // when an edge dwell or a drag last expanded the island
  std::optional<Instant> hold_until;   // the island stays visible until then
  double solid_w = 100.0;              // the page's solid, clickable area
  double solid_h = 26.0;
  bool hover = false;     // the cursor is over the solid area
  bool expanded = false;  // held open by an edge dwell or a drag
  bool hold_important = false;  // the hold also applies over a full-screen application
  // Made for files while the setting is off: served by the watcher as any island while it lasts.
  bool made_for_files = false;
  // Files for a page that has not started yet (handover.h).
  std::optional<std::vector<std::string>> files_waiting;
};

// One per process, registered with the shell at set-up before any island thread starts, and
// kept by it for the life of the process. Its lock is held for a few field reads or writes only,
// never while an event is sent or a window is called, and never together with the shared
// state's lock.
class IslaState {
 public:
  explicit IslaState(base::Clock& clock) : clock_(clock) {}
  IslaState(const IslaState&) = delete;
  IslaState& operator=(const IslaState&) = delete;

  // The monotonic clock of the holds, the same one the watcher ticks on.
  base::Clock& clock() { return clock_; }

  // Runs `f` on the fields with the lock held.
  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard lock(mu_);
    return f(shared_);
  }

  // Set by the wake watcher after it made the window anew: the island watcher starts afresh,
  // the media feed sends its state once more. Each is consumed with an exchange.
  std::atomic<bool> watch_reset{false};
  std::atomic<bool> media_resend{false};

  // A resume seen by the wake check: the wake watcher sleeps until one is raised and takes it.
  void raise_wake();
  bool take_wake(std::stop_token stop);  // false when `stop` came first
  // Threads in take_wake; lets a test see the wake watcher parked.
  int waiting_for_wake();

 private:
  base::Clock& clock_;
  std::mutex mu_;
  IslaShared shared_;
  std::mutex wake_mu_;
  std::condition_variable_any wake_cv_;
  bool woke_ = false;   // under wake_mu_
  int wake_waiters_ = 0;  // under wake_mu_
};

// Registers the record (once; a second registration returns the first).
std::shared_ptr<IslaState> register_isla_state(shell::Shell& shell, base::Clock& clock);
// The registered record, or nullptr.
std::shared_ptr<IslaState> find_isla_state(shell::Shell& shell);

// The island stays visible for `ms` from now; important: over a full-screen application too. A
// later hold replaces an earlier one, even one that ends later. Nothing without a record.
void hold_isla_open(shell::Shell& shell, std::uint32_t ms, bool important);

// Stores the page's solid size, w clamped to 40..420 and h to 20..340.
base::Status set_solid_size(shell::Shell& shell, double w, double h);

}  // namespace isla
