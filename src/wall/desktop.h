// Desktop and window helpers of the wallpapers: which top-level windows are visible and where,
// the desktop's window chain, the power state, and re-applying the desktop picture.
//
// Coordinates are physical pixels of the virtual screen; rectangles have exclusive right and
// bottom edges. Every operation is stateless, takes no lock and may run on any thread; each one
// enumerates the windows once, as they are at that moment.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace wall {

struct WindowRect {
  platform::Hwnd hwnd = 0;
  platform::Rect rect;
};

// The top-level windows someone can see, top of the z-order first: visible, not minimised, not
// cloaked, not click-through (WS_EX_TRANSPARENT) or no-activate (WS_EX_NOACTIVATE), not faded
// below alpha 40, not the desktop's own Progman or WorkerW, and not empty. Their rectangle is the
// visible frame (DWMWA_EXTENDED_FRAME_BOUNDS), else the window rectangle.
std::vector<WindowRect> visible_window_rects(platform::Windows& windows);

// FindWindowExW with no title: the next window of `class_name` after `after` among the children
// of `parent` (0: the top-level windows).
std::optional<platform::Hwnd> find_child_window(platform::Windows& windows, platform::Hwnd parent,
                                                platform::Hwnd after, const std::string& class_name);

// The WorkerW of the older desktops: the top-level WorkerW that follows the top-level window
// holding the icon view (the last one found when there are several).
std::optional<platform::Hwnd> find_desktop_layer(platform::Windows& windows);

// GetSystemPowerStatus as the features read it.
struct PowerState {
  enum State { kOnBattery = 0, kOnMains = 1, kUnknown = 2 };
  State state = kUnknown;
  int percent = 0;  // 0..100 when the state is known; 0 without a battery, 255 with an unknown charge
  friend bool operator==(const PowerState&, const PowerState&) = default;
};
PowerState battery_status(platform::Power& power);

// Sets the user's own desktop picture again so the desktop repaints where a wallpaper window was.
// Failures are ignored.
void refresh_static_wallpaper(platform::ShellItems& shell_items);

}  // namespace wall
