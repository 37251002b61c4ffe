/*
 * Provides time and interruptible sleep, either from the machine or from fields that a caller
 * moves by hand. A sleeper on the manual clock waits for a deadline in monotonic time, and advance
 * moves that time and wakes it to look again. One mutex guards both times and the sleep counters.
 */
#include "base/clock.h"

namespace base {

std::chrono::nanoseconds RealClock::monotonic() const {
  return std::chrono::steady_clock::now().time_since_epoch();
}

std::chrono::system_clock::time_point RealClock::system() const { return std::chrono::system_clock::now(); }

bool RealClock::sleep_for(std::chrono::nanoseconds d, std::stop_token stop) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  // The predicate never holds, so a spurious wake-up does not end the wait; the second test tells
  // a stop from a timeout.
  return !cv.wait_for(lock, stop, d, [] { return false; }) && !stop.stop_requested();
}

ManualClock::ManualClock(std::chrono::system_clock::time_point start) : sys_(start) {}

std::chrono::nanoseconds ManualClock::monotonic() const {
  std::lock_guard lock(mu_);
  return mono_;
}

std::chrono::system_clock::time_point ManualClock::system() const {
  std::lock_guard lock(mu_);
  return sys_;
}

bool ManualClock::sleep_for(std::chrono::nanoseconds d, std::stop_token stop) {
  std::unique_lock lock(mu_);
  const auto deadline = mono_ + d;
  // Counted under the lock that the wait releases, so a thread that sees the count and then
  // advances cannot slip in before the wait.
  ++sleepers_;
  ++sleeps_;
  cv_.notify_all();
  // A deadline already reached gives true even when a stop is requested.
  const bool reached = cv_.wait(lock, stop, [&] { return mono_ >= deadline; });
  --sleepers_;
  return reached;
}

void ManualClock::advance(std::chrono::nanoseconds d) {
  {
    std::lock_guard lock(mu_);
    mono_ += d;
    sys_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
  }
  cv_.notify_all();
}

void ManualClock::set_system(std::chrono::system_clock::time_point t) {
  std::lock_guard lock(mu_);
  // Deadlines use monotonic time, so no sleeper needs waking.
  sys_ = t;
}

int ManualClock::sleepers() const {
  std::lock_guard lock(mu_);
  return sleepers_;
}

std::uint64_t ManualClock::sleeps() const {
  std::lock_guard lock(mu_);
  return sleeps_;
}

Clock& real_clock() {
  static RealClock clock;
  return clock;
}

long long unix_seconds(std::chrono::system_clock::time_point t) {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
  return s < 0 ? 0 : s;
}

}  // namespace base
