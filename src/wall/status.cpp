#include "wall/status.h"

#include "state/app_state.h"
#include "state/events.h"
#include "desk/cover.h"
#include "desk/power_state.h"
#include "state/store.h"
#include "wall/coverage.h"
#include "wall/labels.h"

namespace wall {

std::vector<state::WallStatus> compute_wall_statuses(const Env& env) {
  std::vector<state::MonitorInfo> monitors;
  std::map<std::string, std::string> assignments;
  bool paused_all = false, pause_on_battery = false;
  {
    auto s = state::app_state(env.shell).lock();
    monitors = s->monitors;
    assignments = s->config.assignments;
    paused_all = s->config.paused_all;
    pause_on_battery = s->config.pause_on_battery;
  }
  const auto windows = desk::visible_window_rects(env.platform.windows());
  const bool on_battery =
      pause_on_battery && desk::battery_status(env.platform.power()).state == desk::PowerState::kOnBattery;
  std::vector<state::WallStatus> out;
  out.reserve(monitors.size());
  for (const auto& m : monitors) {
    const platform::Rect r{m.x, m.y, m.x + m.w, m.y + m.h};
    const bool assigned = assignments.count(std::to_string(m.index)) > 0;
    out.push_back(wall_status(assigned, paused_all, on_battery, monitor_coverage(r, windows)));
  }
  return out;
}

void publish_wall_statuses(const Env& env, const std::vector<state::WallStatus>& statuses) {
  std::vector<state::WallStatus> old;
  {
    auto s = state::app_state(env.shell).lock();
    old = std::move(s->statuses);
    s->statuses = statuses;
  }
  if (old == statuses) return;
  for (std::size_t k = 0; k < statuses.size(); ++k) {
    if (k < old.size() && old[k].playing == statuses[k].playing) continue;
    const std::string label = wall_label(k);
    state::emit_to(env.shell, label, state::event::kState, base::Json{{"label", label}, {"playing", statuses[k].playing}});
  }
  state::emit_to(env.shell, "main", state::event::kStatus, state::wall_statuses_json(statuses));
}

void refresh_wall_statuses(const Env& env) { publish_wall_statuses(env, compute_wall_statuses(env)); }

bool toggle_pause_all(const Env& env) {
  bool now = false;
  state::Config copy;
  {
    auto s = state::app_state(env.shell).lock();
    s->config.paused_all = !s->config.paused_all;
    now = s->config.paused_all;
    state::save_state(*s);
    copy = state::clone_config(s->config);
  }
  state::emit_config(env.shell, copy);
  refresh_wall_statuses(env);
  return now;
}

}  // namespace wall
