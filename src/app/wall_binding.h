// The wallpaper module's operations bound to the hooks through which start-up, the tray, the
// settings command and the exit clean-up call them (the app depends on the wallpapers, not the
// other way round).
#pragma once

#include <functional>

#include "app/wall_calls.h"
#include "state/app_state.h"
#include "wall/autostart.h"
#include "wall/desktop.h"
#include "wall/monitor_loop.h"
#include "wall/status.h"
#include "wall/windows.h"

namespace app {

// `shell` gives the built shell; the calls are made only after it exists.
inline WallCalls bind_wall_calls(std::function<shell::Shell&()> shell, platform::Platform& platform) {
  using namespace wall;
  auto env = [shell, &platform] { return Env{shell(), platform}; };
  WallCalls c;
  c.wallpaper_for_monitor = [](const state::AppStateData& data, std::uint64_t index) {
    return wallpaper_for_monitor(data, index);
  };
  c.attach_wall_window = [env](std::uint64_t index) { return attach_wall_window(env(), index); };
  c.init_autostart = [&platform](bool on) { init_autostart(platform.processes(), on); };
  c.set_autostart = [&platform](bool on) { return set_autostart(platform.processes(), on); };
  c.register_restart = [&platform] { register_restart(platform.processes()); };
  c.toggle_pause_all = [env] { return toggle_pause_all(env()); };
  c.refresh_static_wallpaper = [&platform] { refresh_static_wallpaper(platform.shell_items()); };
  c.compute_wall_statuses = [env] { return compute_wall_statuses(env()); };
  c.publish_wall_statuses = [env](const std::vector<state::WallStatus>& s) { publish_wall_statuses(env(), s); };
  c.monitor_loop = [env](std::stop_token stop) { wall_monitor_loop(env(), stop); };
  return c;
}

}  // namespace app
