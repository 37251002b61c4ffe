// The control-centre window and its watcher thread, as set-up and the settings command use them.
#pragma once

#include <stop_token>

#include "base/result.h"

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace control {

// Creates the window `control` when missing, at the top-right corner of the primary monitor.
base::Status create_control_window(shell::Shell& shell, platform::Platform& platform);
// Destroys the window `control` when it exists.
void close_control_window(shell::Shell& shell);
// Body of the control centre's watcher thread; returns when `stop` is requested.
void control_watch_thread(shell::Shell& shell, platform::Platform& platform, std::stop_token stop);

}  // namespace control
