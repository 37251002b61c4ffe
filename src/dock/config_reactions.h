// What the dock does when its settings change.
#pragma once

#include "state/config_reaction.h"

namespace dock {

// The dock's window, made or closed with its setting.
state::ConfigReactions window_reactions();
// The taskbar hidden behind the dock, the dock's place and its look, once every window stands.
state::ConfigReactions settings_reactions();

}  // namespace dock
