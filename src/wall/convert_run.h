// One conversion run at a time: the converter that owns the run's worker thread, the start and
// cancel commands, and the worker that converts the files one after the other and reports
// progress to the island.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/thread.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace wall {

// Registered with the shell at set-up; stop() ends the run under way, FFmpeg included, and
// joins its worker before the shell goes.
class Converter {
 public:
  Converter() = default;
  ~Converter() { stop(); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Starts a run on the worker and returns at once; refused while a run is in progress and
  // once stopped.
  base::Status start(shell::Shell& shell, platform::Platform& platform, std::vector<std::string> paths,
                     std::string format);
  // Asks the current run to stop at its next check.
  void cancel() { cancel_.store(true); }
  bool running() const { return running_.load(); }
  bool cancel_requested() const { return cancel_.load(); }
  // Cancels the run, ends its FFmpeg at once, waits for the worker, and refuses runs from then on.
  void stop();

 private:
  std::atomic<bool> running_{false};
  std::atomic<bool> cancel_{false};
  std::mutex mu_;
  base::Thread worker_;  // the last run's
  bool stopped_ = false;
};

// Registers the converter with the shell (once; later calls return the registered one).
std::shared_ptr<Converter> register_conversion(shell::Shell& shell);

// The commands: through the registered converter.
base::Status convert_start(shell::Shell& shell, platform::Platform& platform, std::vector<std::string> paths,
                           std::string format);
void convert_cancel(shell::Shell& shell);

}  // namespace wall
