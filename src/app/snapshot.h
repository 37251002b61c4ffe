// The reply of get_state: a copy of the shared record, the settings in the form the calling
// window may see.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "shell/shell.h"
#include "state/config.h"
#include "state/item.h"
#include "state/payloads.h"

namespace app {

struct StateSnapshot {
  std::vector<state::Item> library;
  state::Config config;
  std::vector<state::MonitorInfo> monitors;
  std::vector<state::WallStatus> statuses;
  std::string platform = "windows";
};

// Copied under the shared-state lock.
StateSnapshot snapshot_state(shell::Shell& shell);
// `caller` is the window label the shell gave the call: main sees the AI key, the wallpaper
// windows and the widget editor the widgets' service keys, every other window neither.
base::Json state_snapshot_json(const StateSnapshot& s, std::string_view caller);

}  // namespace app
