// The reactions of the whole system to a change of the settings, joined in the order they run.
#pragma once

#include "state/config_reaction.h"

namespace app {

class App;

// The island's window, start with Windows, the island's style, the dock's, the menu bar's and
// the control centre's windows, then the dock's own settings once every window stands.
state::ConfigReactions config_reactions(App& app);

}  // namespace app
