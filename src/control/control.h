// The control-centre window `control`: a transparent, click-through 380 x 640 window at the
// top-right corner of the primary monitor, as set-up and the settings command use it.
#pragma once

#include <optional>
#include <span>

#include "base/result.h"
#include "control/control_zones.h"
#include "platform/windows.h"

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace control {

inline constexpr const char* kLabel = "control";

// The primary monitor's bounds and scale; none when there is no primary monitor. The second form
// looks in a list read once.
std::optional<Monitor> primary_monitor(platform::Platform& platform);
std::optional<Monitor> primary_monitor(std::span<const platform::DisplayMonitor> monitors);
// Where the window goes; none without a primary monitor.
std::optional<ControlOrigin> control_window_origin(platform::Platform& platform);

// Creates the window `control` when missing, places it and makes it click-through. A window
// that cannot be placed stays created (the watcher places it again); the error is returned.
base::Status create_control_window(shell::Shell& shell, platform::Platform& platform);
// Moves and sizes the existing window: "apagado" when it is missing, "No display" without a
// primary monitor, or the shell's own error.
base::Status place_control_window(shell::Shell& shell, platform::Platform& platform);
// Destroys the window `control` when it exists.
void close_control_window(shell::Shell& shell);

}  // namespace control
