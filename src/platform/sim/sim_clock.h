// The sim computer's clocks: the machine's own, except that the computer can be put to sleep
// and woken, and that a test can move the monotonic clock on. While it sleeps its monotonic
// clock stands still, so nothing timed on it runs; on waking the wall clock has moved on by the
// time it slept.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "base/clock.h"

namespace sim {

class SimClock final : public base::Clock {
 public:
  SimClock();

  std::chrono::nanoseconds monotonic() const override;
  std::chrono::system_clock::time_point system() const override;
  // Waits `d` of the monotonic clock, which does not move while the computer sleeps.
  bool sleep_for(std::chrono::nanoseconds d, std::stop_token stop) override;

  // The computer goes to sleep; false when it already sleeps.
  bool suspend();
  // The computer wakes after sleeping for `slept` as the wall clock tells: the wall clock jumps
  // by it (besides the real time that went by), the monotonic clock goes on where it stopped.
  // False when it was awake.
  bool resume(std::chrono::seconds slept);
  bool suspended() const;
  // The monotonic clock moves on by `d` at once: every wait that ends within it ends now, as if
  // that time had gone by. The wall clock is left alone, so that nothing takes the step for a
  // sleep and a wake. False while the computer sleeps.
  bool advance(std::chrono::nanoseconds d);

 private:
  std::chrono::nanoseconds monotonic_locked(std::chrono::steady_clock::time_point now) const;

  mutable std::mutex mu_;
  std::condition_variable_any cv_;
  const std::chrono::steady_clock::time_point start_;
  std::chrono::nanoseconds paused_total_{0};
  std::optional<std::chrono::steady_clock::time_point> paused_at_;
  std::chrono::system_clock::duration wall_offset_{0};
  std::uint64_t generation_ = 0;  // grows at each suspend, resume and advance, waking the sleepers
};

}  // namespace sim
