/*
 * Works out what each monitor's wallpaper should be doing and tells the windows when that changes.
 * Computing copies the monitors and settings under the shared-state lock, then queries windows and
 * power without it. Publishing compares the result with the stored list, replaces it and sends the
 * differences. Statuses are matched by position throughout, so monitors, assignments and coverages
 * must keep the same order.
 */
#include "wall/status.h"

#include <utility>

#include "state/app_state.h"
#include "state/events.h"
#include "desk/power_state.h"
#include "state/store.h"
#include "wall/coverage.h"
#include "wall/labels.h"

namespace wall {

std::vector<state::WallStatus> compute_wall_statuses(const Env& env) {
  // A new cover has no earlier walk to reuse; callers that poll should keep their own and use the
  // other form.
  DesktopCover fresh;
  return compute_wall_statuses(env, fresh);
}

std::vector<state::WallStatus> compute_wall_statuses(const Env& env, DesktopCover& cover) {
  std::vector<platform::Rect> monitors;
  std::vector<bool> assigned;
  bool paused_all = false, pause_on_battery = false;
  {
    auto s = state::app_state(env.shell).lock();
    monitors.reserve(s->monitors.size());
    assigned.reserve(s->monitors.size());
    for (const auto& m : s->monitors) {
      // Position and size become edges: x 1920 with width 2560 gives a right edge of 4480.
      monitors.push_back({m.x, m.y, m.x + m.w, m.y + m.h});
      assigned.push_back(s->config.assignments.count(std::to_string(m.index)) > 0);
    }
    paused_all = s->config.paused_all;
    pause_on_battery = s->config.pause_on_battery;
  }
  platform::Windows& windows = env.platform.windows();
  // Read before the walk: a change made while it runs shows as a new count on the next tick.
  const auto& coverages = cover.coverages(windows, windows.desktop_generation(), monitors);
  // Any state other than kOnBattery counts as not on battery, so an unknown power state does not
  // pause anything.
  const bool on_battery =
      pause_on_battery && desk::battery_status(env.platform.power()).state == desk::PowerState::kOnBattery;
  std::vector<state::WallStatus> out;
  out.reserve(monitors.size());
  for (std::size_t k = 0; k < monitors.size(); ++k)
    out.push_back(wall_status(assigned[k], paused_all, on_battery, coverages[k]));
  return out;
}

void publish_wall_statuses(const Env& env, const std::vector<state::WallStatus>& statuses) {
  std::vector<state::WallStatus> old;
  {
    auto s = state::app_state(env.shell).lock();
    // Comparison and replacement share one lock, so two callers publishing the same new list
    // cannot both send it.
    if (s->statuses == statuses) return;
    old = std::exchange(s->statuses, statuses);
  }
  for (std::size_t k = 0; k < statuses.size(); ++k) {
    // A monitor beyond the old list has nothing to compare with and is always told. If the list
    // grows from one to two and the first flag is unchanged, only the second window gets a
    // message.
    if (k < old.size() && old[k].playing == statuses[k].playing) continue;
    const std::string label = wall_label(k);
    state::emit_to(env.shell, label, state::event::kState, base::Json{{"label", label}, {"playing", statuses[k].playing}});
  }
  // Sent for any difference, including one that leaves every playing flag as it was.
  state::emit_to(env.shell, "main", state::event::kStatus, state::wall_statuses_json(statuses));
}

void refresh_wall_statuses(const Env& env) { publish_wall_statuses(env, compute_wall_statuses(env)); }

bool toggle_pause_all(const Env& env) {
  bool now = false;
  state::Config copy;
  {
    auto s = state::app_state(env.shell).lock();
    // Flipped, read back and saved under one lock, so two toggles at once cancel out and neither
    // is lost.
    s->config.paused_all = !s->config.paused_all;
    now = s->config.paused_all;
    state::save_state(*s);
    copy = state::clone_config(s->config);
  }
  state::emit_config(env.shell, copy);
  // Takes the shared-state lock itself, so it must stay outside the block above; it also relies on
  // the new flag being stored already.
  refresh_wall_statuses(env);
  return now;
}

}  // namespace wall
