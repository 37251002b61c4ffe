// Pieces of the set-up sequence that stand on their own: the screens as the shared record holds
// them and the pruning of wallpaper assignments to existing screens.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/windows.h"
#include "state/config.h"
#include "state/payloads.h"

namespace app {

// One record per screen in the order given. A screen without a device name is "Display 2" (in
// the UI language). Primary: every screen at the primary screen's top-left corner; the first
// screen when none is primary.
std::vector<state::MonitorInfo> monitors_from(const std::vector<platform::DisplayMonitor>& screens);

// True for a decimal screen index (digits, optionally led by one "+", no overflow) below `screens`.
bool is_screen_key(std::string_view key, std::size_t screens);

// Keeps only the assignments whose key is an existing screen's index.
void prune_assignments(state::Config& config, std::size_t screens);

}  // namespace app
