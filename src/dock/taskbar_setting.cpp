/*
 * Decides when the Windows taskbar is hidden or shown again, from the settings and the presence of
 * the dock window. Each function copies what it needs under the state lock and calls
 * set_taskbar_hidden after releasing it. The backup file tells whether there is a hide to undo.
 */
#include "dock/taskbar_setting.h"

#include <filesystem>

#include "dock/dock_window.h"
#include "dock/taskbar_hide.h"
#include "state/app_state.h"
#include "state/events.h"
#include "state/store.h"

namespace dock {

void apply_hide_taskbar(shell::Shell& shell, platform::Platform& platform) {
  std::filesystem::path dir;
  bool want = false;
  {
    auto s = state::app_state(shell).lock();
    dir = s->dir;
    want = s->config.dock && s->config.hide_taskbar;
  }
  // Without the dock window there is nothing to stand in for the taskbar.
  want = want && shell.has_window("dock");
  if (want)
    (void)set_taskbar_hidden(platform, dir, true);
  else if (taskbar_hidden_backup_exists(dir))
    (void)set_taskbar_hidden(platform, dir, false);
  reset_dock_placement(shell);
}

void restore_taskbar(shell::Shell& shell, platform::Platform& platform) {
  std::filesystem::path dir;
  {
    auto s = state::app_state(shell).lock();
    dir = s->dir;
  }
  if (taskbar_hidden_backup_exists(dir)) (void)set_taskbar_hidden(platform, dir, false);
}

// The lock is released before apply_hide_taskbar, which takes it again and reads the flipped value
// from the state.
bool toggle_hide_taskbar(shell::Shell& shell, platform::Platform& platform) {
  state::Config copy;
  {
    auto s = state::app_state(shell).lock();
    s->config.hide_taskbar = !s->config.hide_taskbar;
    state::save_state(*s);
    copy = s->config;
  }
  apply_hide_taskbar(shell, platform);
  state::emit_config(shell, copy);
  return copy.hide_taskbar;
}

}  // namespace dock
