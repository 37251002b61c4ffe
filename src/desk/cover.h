// Which top-level windows someone can see and where, and the cover and full-screen tests that the
// wallpapers and the overlay watchers ask of them.
//
// Coordinates are physical pixels of the virtual screen; rectangles have exclusive right and
// bottom edges. Every operation is stateless, takes no lock and may run on any thread; each one
// enumerates the windows once, as they are at that moment.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/platform.h"

namespace desk {

struct WindowRect {
  platform::Hwnd hwnd = 0;
  platform::Rect rect;
};

// The top-level windows someone can see, top of the z-order first: visible, not minimised, not
// cloaked, not click-through (WS_EX_TRANSPARENT) or no-activate (WS_EX_NOACTIVATE), not faded
// below alpha 40, not the desktop's own Progman or WorkerW, and not empty. Their rectangle is the
// visible frame (DWMWA_EXTENDED_FRAME_BOUNDS), else the window rectangle.
std::vector<WindowRect> visible_window_rects(platform::Windows& windows);

// The two halves of that test, for a walk of its own that skips windows by their rectangle
// first: whether someone can see the top-level window `h` at all, and the rectangle it covers
// (the visible frame, else the window rectangle; none when it is empty or cannot be read).
bool is_seen_window(platform::Windows& windows, platform::Hwnd h);
std::optional<platform::Rect> cover_rect(platform::Windows& windows, platform::Hwnd h);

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

}  // namespace desk
