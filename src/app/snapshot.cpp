/*
 * Copies the shared record under its lock, then builds the reply from that copy, so the JSON work
 * does not hold up other users of the record.
 */
#include "app/snapshot.h"

#include "state/app_state.h"
#include "state/settings_json.h"

namespace app {

StateSnapshot snapshot_state(shell::Shell& shell) {
  StateSnapshot s;
  // Held until return, so the four copies belong to the same moment.
  auto data = state::app_state(shell).lock();
  s.library = data->library;
  s.config = state::clone_config(data->config);
  s.monitors = data->monitors;
  s.statuses = data->statuses;
  return s;
}

base::Json state_snapshot_json(const StateSnapshot& s, std::string_view caller) {
  base::Json library = base::Json::array();
  for (const auto& item : s.library) library.push_back(state::item_json(item));
  base::Json monitors = base::Json::array();
  for (const auto& m : s.monitors) monitors.push_back(state::monitor_json(m));
  // The snapshot carries the whole config; `caller` narrows it only here.
  return base::Json{{"library", std::move(library)},
                    {"config", state::settings_for_window(s.config, caller)},
                    {"monitors", std::move(monitors)},
                    {"statuses", state::wall_statuses_json(s.statuses)},
                    {"platform", s.platform}};
}

}  // namespace app
