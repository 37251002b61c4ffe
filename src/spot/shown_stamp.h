// The instant a window was last shown, on a given clock, behind a lock of its own that is held
// only to read or write it.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include "base/clock.h"

namespace spot {

class ShownStamp {
 public:
  explicit ShownStamp(base::Clock& clock) : clock_(clock) {}
  ShownStamp(const ShownStamp&) = delete;
  ShownStamp& operator=(const ShownStamp&) = delete;

  base::Clock& clock() { return clock_; }

  // The window was shown now.
  void stamp() {
    const auto now = clock_.monotonic();
    std::lock_guard lock(mu_);
    at_ = now;
  }
  // True when it was shown less than `grace` ago; false before the first show.
  bool within(std::chrono::nanoseconds grace) {
    const auto now = clock_.monotonic();
    std::lock_guard lock(mu_);
    return at_ && now - *at_ < grace;
  }

 private:
  base::Clock& clock_;
  std::mutex mu_;
  std::optional<std::chrono::nanoseconds> at_;
};

}  // namespace spot
