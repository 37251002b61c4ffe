// The dock's watcher thread: follows the cursor against the dock's solid zone, shows and tucks
// the dock, switches click-through, and keeps the dock's state, placement and window styles fresh.
#pragma once

#include <stop_token>

#include "platform/platform.h"
#include "shell/shell.h"

namespace dock {

// Body of the dock's watcher thread; returns when `stop` is requested.
void dock_watch_thread(shell::Shell& shell, platform::Platform& platform, std::stop_token stop);

}  // namespace dock
