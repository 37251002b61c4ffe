// What the dock shows: its items in display order with the dock's look settings, built from the
// fixed items, the user's pins, the running applications and the two fixed places.
#pragma once

#include "platform/platform.h"
#include "shell/shell.h"
#include "state/payloads.h"

namespace dock {

// Never fails: every lookup that fails falls through to the next rule.
state::DockState build_dock_state(shell::Shell& shell, platform::Platform& platform);
// Sends a fresh state with dock:state to the window `dock` when it exists.
void refresh_dock(shell::Shell& shell, platform::Platform& platform);

}  // namespace dock
