// Quitting: the once-only exit clean-up that puts back what the program changed in Windows.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "app/wall_calls.h"

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace app {

inline constexpr std::chrono::seconds kQuitWatchdog{3};
// How long the exit waits for the device calls' and the task runtime's threads.
inline constexpr std::chrono::milliseconds kWorkerStopLimit{2000};
// How long a second caller waits for a clean-up already under way before it gives up on it.
inline constexpr std::chrono::seconds kCleanupWaitLimit{5};

// Runs its work at most once. The first caller does the work; every later caller returns when
// it is done (so the process is never ended half-way through it), or after the wait limit when
// the work hangs.
class ExitCleanup {
 public:
  explicit ExitCleanup(std::function<void()> work) : work_(std::move(work)) {}

  void run(std::chrono::milliseconds wait_limit = kCleanupWaitLimit);
  bool done() const;

 private:
  enum class Phase { kIdle, kRunning, kDone };
  std::function<void()> work_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  Phase phase_ = Phase::kIdle;
};

// The clean-up itself: notification banners back on, the taskbar shown again when this program
// hid it, the user's desktop picture applied again. The taskbar colour, the desktop icons and
// start with Windows stay as they are.
void restore_on_exit(platform::Platform& platform, const std::optional<std::filesystem::path>& app_dir,
                     const WallCalls& wall);

// Destroys every wallpaper window (labels beginning "wall-"), ignoring failures.
void close_wall_windows(shell::Shell& shell);

}  // namespace app
