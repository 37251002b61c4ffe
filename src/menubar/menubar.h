// The menu-bar window `menubar` at the top-left corner of the primary monitor, as set-up and the
// settings command use it.
#pragma once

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
// The strip at the top of the monitor that the bar keeps for itself, in logical pixels: the bar's
// 6 px margin above, its 28 px and as much again below.
inline constexpr double kStripH = 40;

// Creates the window `menubar` when missing, places it and makes it click-through.
base::Status create_menubar_window(shell::Shell& shell, platform::Platform& platform);
// Sizes the window, moves it to the primary monitor's top-left corner and keeps the bar's strip
// at the top of that monitor out of its work area.
base::Status place_menubar_window(shell::Shell& shell, platform::Platform& platform);
// Gives the bar's strip back to the work area and destroys the window `menubar` when it exists.
void close_menubar_window(shell::Shell& shell, platform::Platform& platform);

}  // namespace menubar
