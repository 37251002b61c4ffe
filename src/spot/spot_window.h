// The launcher window `spot`: made on its first show, placed near the top of the monitor under
// the cursor at every show, then only shown and hidden; it hides itself when it loses the focus,
// unless it was shown a moment before.
#pragma once

#include "platform/platform.h"
#include "shell/shell.h"
#include "spot/on_demand_window.h"

namespace spot {

inline constexpr const char* kSpotLabel = "spot";
inline constexpr double kSpotW = 780;  // logical pixels
inline constexpr double kSpotH = 640;

// The window's top-left corner on a monitor, in physical pixels: centred across it, 22 % of its
// height down less 26 logical pixels; truncated and saturated to 32 bits, not clamped.
platform::Point spot_position(const platform::DisplayMonitor& monitor);

// Makes the window when it is missing, places it, notes the instant, shows and focuses it and
// sends it spot:open. A window that cannot be made leaves the launcher unshown, silently.
void show_spot(shell::Shell& shell, platform::Platform& platform);
// Hides the window when it exists.
void hide_spot(shell::Shell& shell);
// Hides the window when it exists and is visible; shows it in every other case.
void toggle_spot(shell::Shell& shell, platform::Platform& platform);
// The window's events: a focus loss hides it once the grace after a show has passed.
void on_spot_window_event(shell::Shell& shell, const shell::WindowEvent& event);

}  // namespace spot
