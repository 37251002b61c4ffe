// One value behind its own lock, copied out and replaced whole: the form of the process-wide
// records that are held only to copy or replace them.
#pragma once

#include <mutex>
#include <utility>

namespace base {

template <class T>
class Guarded {
 public:
  T get() {
    std::lock_guard lock(mu_);
    return value_;
  }
  void set(T value) {
    std::lock_guard lock(mu_);
    value_ = std::move(value);
  }

 private:
  std::mutex mu_;
  T value_{};
};

}  // namespace base
