// What the menu bar does when its settings change.
#pragma once

#include "state/config_reaction.h"

namespace menubar {

// The menu bar's window, made or closed with its setting.
state::ConfigReactions window_reactions();

}  // namespace menubar
