/*
 * Fills a WallCalls table with closures over the wallpaper module's functions, so that callers
 * need not know its Env. Slots the caller has set are kept; the empty ones get closures that hold
 * a copy of one Env or references to the shell or the platform. The closures run long after this
 * code returns, so shell, platform and clock must outlive the table.
 */
#include "app/wall_binding.h"

#include <memory>

#include "alerts/isla_alert.h"
#include "wall/autostart.h"
#include "wall/background.h"
#include "wall/desktop_picture.h"
#include "wall/monitor_loop.h"
#include "wall/status.h"
#include "wall/windows.h"

namespace app {

wall::Env wall_env(shell::Shell& shell, platform::Platform& platform, base::Clock& clock) {
  return wall::Env{shell, platform, clock,
                   [&shell](std::string_view icon, std::string_view title, std::string_view text, std::uint32_t ms) {
                     alerts::emit_isla_alert(shell, icon, title, text, ms);
                   }};
}

WallCalls bind_wall_calls(shell::Shell& shell, platform::Platform& platform, base::Clock& clock, WallCalls replaced) {
  using namespace wall;
  const Env env = wall_env(shell, platform, clock);
  WallCalls c = std::move(replaced);
  // An empty std::function tests false, so only unset slots are filled; for a set one the closure
  // just made is dropped.
  auto own = [](auto& call, auto made) {
    if (!call) call = std::move(made);
  };
  own(c.wallpaper_for_monitor, [](const state::AppStateData& data, std::uint64_t index) {
    return wallpaper_for_monitor(data, index);
  });
  own(c.attach_wall_window, [env](std::uint64_t index) { return attach_wall_window(env, index); });
  own(c.init_autostart, [&platform](bool on) { init_autostart(platform.processes(), on); });
  own(c.set_autostart, [&platform](bool on) { return set_autostart(platform.processes(), on); });
  own(c.register_restart, [&platform] { register_restart(platform.processes()); });
  own(c.toggle_pause_all, [env] { return toggle_pause_all(env); });
  own(c.refresh_static_wallpaper, [&platform] { refresh_static_wallpaper(platform.shell_items()); });
  own(c.compute_wall_statuses, [env] { return compute_wall_statuses(env); });
  own(c.publish_wall_statuses, [env](const std::vector<state::WallStatus>& s) { publish_wall_statuses(env, s); });
  // The loop state is made once, at binding, from the clock's time then. Copies of the call share
  // it through the pointer, so every tick goes on from the one before.
  own(c.monitor_tick, [env, st = std::make_shared<MonitorLoopState>(MonitorLoopState{env.clock.monotonic()})] {
    monitor_tick(env, *st);
  });
  own(c.register_background_work, [&shell] { register_background_work(shell); });
  own(c.stop_background_work, [&shell] { stop_background_work(shell); });
  return c;
}

}  // namespace app
