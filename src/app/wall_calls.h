// What start-up, the tray, the settings command and the exit ask of the wallpapers. Outside the
// wallpapers' own command rows, the app reaches the wallpaper module only through these calls.
// bind_wall_calls (wall_binding.h) gives the module's own; a test may replace single calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/result.h"
#include "state/app_state.h"
#include "state/item.h"
#include "state/payloads.h"

namespace app {

struct WallCalls {
  // The library item assigned to monitor `index` in `data`, or none. Called before the shared
  // record is registered, so it is given the record itself.
  std::function<std::optional<state::Item>(const state::AppStateData& data, std::uint64_t index)> wallpaper_for_monitor;
  // Creates the wallpaper window `wall-<index>` behind the desktop icons.
  std::function<base::Status(std::uint64_t index)> attach_wall_window;
  // Writes the start-with-Windows entry again when `on`.
  std::function<void(bool on)> init_autostart;
  // Turns start with Windows on or off; an error text when the entry could not be changed.
  std::function<base::Status(bool on)> set_autostart;
  // Asks Windows to restart the program with --tray after an update or a crash.
  std::function<void()> register_restart;
  // Flips `pausedAll`, saves, announces it and pauses or resumes every wallpaper; the new value.
  std::function<bool()> toggle_pause_all;
  // Applies the user's own Windows desktop picture again.
  std::function<void()> refresh_static_wallpaper;
  // The statuses of every monitor as they are now, and their publication where they changed.
  std::function<std::vector<state::WallStatus>()> compute_wall_statuses;
  std::function<void(const std::vector<state::WallStatus>&)> publish_wall_statuses;
  // One tick of the wallpaper monitor, every 400 ms on the watchers' thread that set-up starts last.
  std::function<void()> monitor_tick;
  // The converter and the video optimisation jobs: registered at set-up, stopped and joined at exit.
  std::function<void()> register_background_work;
  std::function<void()> stop_background_work;
};

}  // namespace app
