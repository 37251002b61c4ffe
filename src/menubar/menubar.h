// The menu-bar window `menubar` at the top-left corner of the primary monitor, and its watcher
// thread, as set-up and the settings command use them.
#pragma once

#include <stop_token>

#include "base/clock.h"
#include "base/result.h"

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace menubar {

// The window's fixed size in logical pixels: the bar and its drop-downs are drawn inside it.
inline constexpr double kWindowW = 820;
inline constexpr double kWindowH = 640;

// Creates the window `menubar` when missing, places it and makes it click-through.
base::Status create_menubar_window(shell::Shell& shell, platform::Platform& platform);
// Sizes the window and moves it to the primary monitor's top-left corner.
base::Status place_menubar_window(shell::Shell& shell, platform::Platform& platform);
// Destroys the window `menubar` when it exists.
void close_menubar_window(shell::Shell& shell);
// Body of the menu bar's watcher thread; returns when `stop` is requested.
void menubar_watch_thread(shell::Shell& shell, platform::Platform& platform, base::Clock& clock, std::stop_token stop);

}  // namespace menubar
