/*
 * Derives a pausable monotonic clock and a shiftable wall clock from the machine's own. suspend(),
 * resume() and advance() change the offsets under mu_ and raise generation_, which makes
 * sleep_for() work out its remaining time again.
 */
#include "platform/sim/sim_clock.h"

namespace sim {
using std::chrono::nanoseconds;
using Steady = std::chrono::steady_clock;

SimClock::SimClock() : start_(Steady::now()) {}

nanoseconds SimClock::monotonic_locked(Steady::time_point now) const {
  nanoseconds paused = paused_total_;
  // Paused 10 s after the start and read at 25 s, the pause so far is 15 s and the clock still
  // shows 10 s.
  if (paused_at_) paused += now - *paused_at_;
  return (now - start_) - paused;
}

nanoseconds SimClock::monotonic() const {
  std::lock_guard lock(mu_);
  return monotonic_locked(Steady::now());
}

std::chrono::system_clock::time_point SimClock::system() const {
  std::lock_guard lock(mu_);
  return std::chrono::system_clock::now() + wall_offset_;
}

bool SimClock::sleep_for(nanoseconds d, std::stop_token stop) {
  std::unique_lock lock(mu_);
  const nanoseconds deadline = monotonic_locked(Steady::now()) + d;
  while (!stop.stop_requested()) {
    const std::uint64_t seen = generation_;
    const auto changed = [&] { return generation_ != seen; };
    if (paused_at_) {
      // No timeout is needed here: the deadline cannot come nearer while the clock stands still.
      cv_.wait(lock, stop, changed);
      continue;
    }
    const nanoseconds left = deadline - monotonic_locked(Steady::now());
    if (left <= nanoseconds::zero()) return true;
    cv_.wait_for(lock, stop, left, changed);
  }
  return false;
}

bool SimClock::suspend() {
  {
    std::lock_guard lock(mu_);
    if (paused_at_) return false;
    paused_at_ = Steady::now();
    ++generation_;
  }
  cv_.notify_all();
  return true;
}

bool SimClock::resume(std::chrono::seconds slept) {
  {
    std::lock_guard lock(mu_);
    if (!paused_at_) return false;
    paused_total_ += Steady::now() - *paused_at_;
    paused_at_.reset();
    wall_offset_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(slept);
    // Without a new generation, a sleeper in the untimed wait would find its predicate still false
    // and sleep on.
    ++generation_;
  }
  cv_.notify_all();
  return true;
}

bool SimClock::advance(nanoseconds d) {
  {
    std::lock_guard lock(mu_);
    if (paused_at_ || d < nanoseconds::zero()) return false;
    // Less paused time means a later reading, so the total may go below zero.
    paused_total_ -= d;
    ++generation_;
  }
  cv_.notify_all();
  return true;
}

bool SimClock::suspended() const {
  std::lock_guard lock(mu_);
  return paused_at_.has_value();
}

}  // namespace sim
