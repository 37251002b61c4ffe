// What the control centre does when its settings change.
#pragma once

#include "state/config_reaction.h"

namespace control {

// The control centre's window, made or closed with its setting.
state::ConfigReactions window_reactions();

}  // namespace control
