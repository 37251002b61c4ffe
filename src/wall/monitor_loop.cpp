/*
 * Publishes the wallpaper statuses at each tick, then decides from a snapshot of the settings
 * whether a rotation is due.
 */
#include "wall/monitor_loop.h"

#include "state/app_state.h"
#include "wall/rotation.h"
#include "wall/status.h"

namespace wall {

void monitor_tick(const Env& env, MonitorLoopState& st) {
  publish_wall_statuses(env, compute_wall_statuses(env, st.cover));
  bool enabled = false, paused = false;
  std::uint32_t minutes = 0;
  {
    auto s = state::app_state(env.shell).lock();
    enabled = s->config.rotate_enabled;
    paused = s->config.paused_all;
    minutes = s->config.rotate_minutes;
  }
  const auto now = env.clock.monotonic();
  if (!enabled || paused) {
    // Turning rotation on (or resuming) starts a full period.
    st.rotation_start = now;
    return;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - st.rotation_start);
  // Zero minutes counts as one, so the shortest period is 60 seconds.
  if (elapsed.count() >= static_cast<std::int64_t>(std::max<std::uint32_t>(minutes, 1)) * 60) {
    // Restarted from now, not moved on by one period: after a long gap one rotation runs, not
    // several in a row.
    st.rotation_start = now;
    rotate_wallpapers(env);
  }
}

void wall_monitor_loop(const Env& env, std::stop_token stop) {
  MonitorLoopState st{env.clock.monotonic()};
  while (env.clock.sleep_for(kMonitorTick, stop)) monitor_tick(env, st);
}

}  // namespace wall
