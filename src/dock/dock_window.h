// The dock window `dock`: a transparent, click-through band along one edge of the primary
// monitor, and its placement as DockShared records it.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "dock/dock_shared.h"
#include "platform/types.h"

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace dock {

// The band's thickness in logical pixels.
inline constexpr double kBandThickness = 380;

// Where and how large the dock goes: its logical size for the shell, and the placement record
// with the physical corner and band size.
struct DockBand {
  double width = 0, height = 0;  // logical
  Placement placed;
};

// The band along the edge `position` names ("right", "left", else the bottom) of `ref` (physical
// pixels) at `scale`.
DockBand dock_band(const platform::Rect& ref, double scale, const std::string& position);

// Seeds the dock's items on its first start, creates the window `dock` when missing and places
// it. An error text when it cannot be created or placed.
base::Status create_dock_window(shell::Shell& shell, platform::Platform& platform);
// Closes the window `dock` when it exists.
void close_dock_window(shell::Shell& shell);
// Forgets the last applied placement, so the next placement is applied even when unchanged.
void reset_dock_placement(shell::Shell& shell);
// Sizes and positions the dock along the edge `dockPosition` names, on the primary monitor's
// work area, or on the whole monitor while the dock stands in for a hidden taskbar. Nothing is
// done when the band is where the last placement put it.
base::Status place_dock_window(shell::Shell& shell, platform::Platform& platform);
// The native handle of the window `main`, 0 when there is none.
platform::Hwnd main_window_hwnd(shell::Shell& shell);
// The page's solid rectangle, logical pixels relative to the window.
void set_dock_hit_rect(shell::Shell& shell, double x, double y, double w, double h);

}  // namespace dock
