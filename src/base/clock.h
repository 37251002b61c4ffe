// Injectable clocks: every timed loop asks its clock for the time and sleeps on it, so tests can
// drive time by hand.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace base {

class Clock {
 public:
  virtual ~Clock() = default;
  // Time since an arbitrary fixed point; never goes back.
  virtual std::chrono::nanoseconds monotonic() const = 0;
  virtual std::chrono::system_clock::time_point system() const = 0;
  // Waits `d` of this clock's time. Returns false when `stop` was requested first.
  virtual bool sleep_for(std::chrono::nanoseconds d, std::stop_token stop) = 0;
};

// The machine's clocks.
class RealClock final : public Clock {
 public:
  std::chrono::nanoseconds monotonic() const override;
  std::chrono::system_clock::time_point system() const override;
  bool sleep_for(std::chrono::nanoseconds d, std::stop_token stop) override;
};

// A clock that moves only when a test advances it.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point{});

  std::chrono::nanoseconds monotonic() const override;
  std::chrono::system_clock::time_point system() const override;
  bool sleep_for(std::chrono::nanoseconds d, std::stop_token stop) override;

  void advance(std::chrono::nanoseconds d);
  void set_system(std::chrono::system_clock::time_point t);
  // Number of threads currently sleeping on this clock; lets a test wait until a loop is parked.
  int sleepers() const;
  // Number of sleeps begun so far; lets a test wait until a loop has come round again.
  std::uint64_t sleeps() const;

 private:
  mutable std::mutex mu_;
  std::condition_variable_any cv_;
  std::chrono::nanoseconds mono_{0};
  std::chrono::system_clock::time_point sys_;
  int sleepers_ = 0;
  std::uint64_t sleeps_ = 0;
};

// The process's shared real clock.
Clock& real_clock();

// Whole seconds since 1970, 0 for times before it.
long long unix_seconds(std::chrono::system_clock::time_point t);

}  // namespace base
