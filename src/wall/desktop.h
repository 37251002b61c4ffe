// Desktop and window helpers shared by the wallpapers and every overlay window's watcher: which
// top-level windows are visible and where, cover and full-screen tests, the desktop's window
// chain, the cursor, native handles, the power state, the web view's drop target and re-applying
// the desktop picture.
//
// Coordinates are physical pixels of the virtual screen; rectangles have exclusive right and
// bottom edges. Every operation is stateless, takes no lock and may run on any thread; each one
// enumerates the windows once, as they are at that moment.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "platform/platform.h"
#include "shell/shell.h"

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

// True when a visible window other than `ignore` contains one of the points. `points` must not
// be empty. The second form tests a list taken once for several tests.
bool points_covered(platform::Windows& windows, std::span<const platform::Point> points, platform::Hwnd ignore);
bool points_covered(std::span<const WindowRect> rects, std::span<const platform::Point> points, platform::Hwnd ignore);

// True when a full-screen application covers the whole of `area`: a visible window other than
// `ignore` containing it that has no sizing border, is not maximised and is not one of the
// Windows shell's own full-screen surfaces (Windows.UI.Core.CoreWindow).
bool fullscreen_app_covers(platform::Windows& windows, const platform::Rect& area, platform::Hwnd ignore);
bool fullscreen_app_covers(platform::Windows& windows, std::span<const WindowRect> rects, const platform::Rect& area,
                           platform::Hwnd ignore);

// FindWindowExW with no title: the next window of `class_name` after `after` among the children
// of `parent` (0: the top-level windows).
std::optional<platform::Hwnd> find_child_window(platform::Windows& windows, platform::Hwnd parent,
                                                platform::Hwnd after, const std::string& class_name);

// The WorkerW of the older desktops: the top-level WorkerW that follows the top-level window
// holding the icon view (the last one found when there are several).
std::optional<platform::Hwnd> find_desktop_layer(platform::Windows& windows);

// Whether the top-level window under the point (the root ancestor of the window there) is the
// desktop's own Progman or WorkerW.
bool is_desktop_at_point(platform::Windows& windows, platform::Point p);
// Whether HKEY_CLASSES_ROOT\<name> opens for reading: a URL protocol is registered.
bool class_key_exists(platform::Registry& registry, const std::string& name);

// GetCursorPos: the cursor, or none when it cannot be read.
std::optional<platform::Point> get_cursor_pos(platform::Input& input);
// The monitor the system marks as primary; none when it marks none. The second form looks in a
// list read once.
std::optional<platform::DisplayMonitor> primary_display(platform::Monitors& monitors);
std::optional<platform::DisplayMonitor> primary_display(std::span<const platform::DisplayMonitor> monitors);

// The cursor, the left button, the monitors and the time, as one beat of the watchers' thread
// reads them once for every watcher of that beat.
struct DeskSample {
  std::optional<platform::Point> cursor;  // none when it cannot be read
  bool left_down = false;
  std::vector<platform::DisplayMonitor> monitors;
  std::chrono::nanoseconds at{};  // when it was read, on the clock the watchers tick on
};
DeskSample read_desk(platform::Platform& platform, base::Clock& clock);

// The native handle of a shell window, 0 when the shell has none for that label.
platform::Hwnd window_hwnd(shell::Shell& shell, std::string_view label);

// The web view registers its drop target on one of its child windows only; this registers the
// same target on the others, so that files dropped anywhere on the page reach it. Runs on the
// event-loop thread, which owns the web view's windows. Failures are ignored.
void share_drop_target(shell::Shell& shell, platform::Windows& windows, std::string_view label);
// Whether share_drop_target has anything to do; only reads, so any thread may ask.
bool drop_target_needs_sharing(shell::Shell& shell, platform::Windows& windows, std::string_view label);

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
