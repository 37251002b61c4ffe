// The dock window and its placement, as set-up and the settings command use them.
#pragma once

#include "base/result.h"

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace dock {

// Seeds the dock's items on its first start, creates the window `dock` when missing and places
// it. An error text when it cannot be created or placed.
base::Status create_dock_window(shell::Shell& shell, platform::Platform& platform);
// Closes the window `dock` when it exists.
void close_dock_window(shell::Shell& shell);
// Forgets the last applied placement, so the next placement is applied even when unchanged.
void reset_dock_placement();
// Sizes and positions the dock along the edge `dockPosition` names.
base::Status place_dock_window(shell::Shell& shell, platform::Platform& platform);

}  // namespace dock
