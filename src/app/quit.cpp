/*
 * Runs the exit work once, whichever thread asks first, and holds the steps that put the desktop
 * back and close the wallpaper windows.
 */
#include "app/quit.h"

#include "dock/taskbar_hide.h"
#include "notifmirror/banners.h"
#include "shell/shell.h"

namespace app {

void ExitCleanup::run(std::chrono::milliseconds wait_limit) {
  std::unique_lock lock(mu_);
  if (phase_ == Phase::kIdle) {
    phase_ = Phase::kRunning;
    // Released during the work so that `done()` and later callers can take the mutex; `kRunning`,
    // set beforehand, sends those callers to the wait below.
    lock.unlock();
    if (work_) work_();
    lock.lock();
    phase_ = Phase::kDone;
    cv_.notify_all();
    return;
  }
  cv_.wait_for(lock, wait_limit, [this] { return phase_ == Phase::kDone; });
}

bool ExitCleanup::done() const {
  std::lock_guard lock(mu_);
  return phase_ == Phase::kDone;
}

void restore_on_exit(platform::Platform& platform, const std::optional<std::filesystem::path>& app_dir,
                     const WallCalls& wall) {
  if (notifmirror::banner_backup_exists(platform.files())) notifmirror::restore_notif_banners(platform);
  if (app_dir && dock::taskbar_hidden_backup_exists(*app_dir)) dock::set_taskbar_hidden(platform, *app_dir, false);
  wall.refresh_static_wallpaper();
}

void close_wall_windows(shell::Shell& shell) {
  // `rfind` at position 0 tests only the start: "wall-2" matches, "main" does not.
  for (const auto& label : shell.window_labels())
    if (label.rfind("wall-", 0) == 0) (void)shell.destroy(label);
}

}  // namespace app
