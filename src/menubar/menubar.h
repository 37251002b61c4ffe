// The menu-bar window and its watcher thread, as set-up and the settings command use them.
#pragma once

#include <stop_token>

#include "base/result.h"

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace menubar {

// Creates the window `menubar` when missing, at the top-left corner of the primary monitor.
base::Status create_menubar_window(shell::Shell& shell, platform::Platform& platform);
// Destroys the window `menubar` when it exists.
void close_menubar_window(shell::Shell& shell);
// Body of the menu bar's watcher thread; returns when `stop` is requested.
void menubar_watch_thread(shell::Shell& shell, platform::Platform& platform, std::stop_token stop);

}  // namespace menubar
