// What the island does when its settings change.
#pragma once

#include "state/config_reaction.h"

namespace isla {

// The island's window, made or closed with its setting.
state::ConfigReactions window_reactions();
// The running island's style and its clipboard history.
state::ConfigReactions settings_reactions();

}  // namespace isla
