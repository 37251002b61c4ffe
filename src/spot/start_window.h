// The start panel window `start`: made on its first show, placed above the bottom of the monitor
// under the cursor at every show, then only shown and hidden; it hides itself when it loses the
// focus, unless it was shown a moment before.
#pragma once

#include "platform/platform.h"
#include "shell/shell.h"

namespace spot {

inline constexpr const char* kStartLabel = "start";
inline constexpr double kStartW = 800;  // logical pixels
inline constexpr double kStartH = 680;

// The window's top-left corner on a monitor, in physical pixels: centred across it, its top 750
// logical pixels above the monitor's bottom but never above the monitor's top; truncated and
// saturated to 32 bits.
platform::Point start_position(const platform::DisplayMonitor& monitor);

// Hides the panel when it exists and is visible; otherwise makes it when missing, places it on
// the monitor under the cursor, shows and focuses it and sends it start:open. A panel that
// cannot be made stays unshown, silently. Runs on any thread; start_toggle and the dock's start
// item run it on a thread of its own.
void toggle_start(shell::Shell& shell, platform::Platform& platform);
// Hides the panel when it exists.
void hide_start(shell::Shell& shell);
// The panel's events: a focus loss hides it once the grace after a show has passed.
void on_start_window_event(shell::Shell& shell, const shell::WindowEvent& event);

}  // namespace spot
