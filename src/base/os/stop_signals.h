// The requests to stop that the operating system sends a process (SIGTERM and SIGINT; on
// Windows the console's Ctrl+C and close events). Each system has its own implementation file
// beside this one.
#pragma once

#include <functional>
#include <memory>

#include "base/result.h"
#include "base/thread.h"

namespace base::os {

// Takes the stop signals while it is running, one watcher per process at a time. The first
// signal calls `on_signal` on the watcher's own thread; any later one ends the process at once,
// as it would have without a watcher, and so does every signal after stop().
class StopSignals {
 public:
  static Result<std::unique_ptr<StopSignals>> start(std::function<void()> on_signal);
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals() { stop(); }

  // Gives the signals back and joins the thread, without waiting for a signal. After it,
  // `on_signal` is never called again. Safe to call more than once.
  void stop();

 private:
  explicit StopSignals(std::function<void()> on_signal) : on_signal_(std::move(on_signal)) {}
  void watch();

  std::function<void()> on_signal_;
  bool watching_ = false;
  Thread thread_;
};

}  // namespace base::os
