// The dock window, its placement and the dock's watcher thread, as
// set-up and the settings command use them.
#pragma once

#include <stop_token>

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
// Sends `dock:state` to the dock window when it exists.
void refresh_dock(shell::Shell& shell, platform::Platform& platform);
// Body of the dock's watcher thread; returns when `stop` is requested.
void dock_watch_thread(shell::Shell& shell, platform::Platform& platform, std::stop_token stop);

}  // namespace dock
