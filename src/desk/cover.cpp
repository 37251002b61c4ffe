/*
 * Finds the top-level windows that can be seen and tests points or a whole area against their
 * rectangles. The enumeration is filtered by is_seen_window and measured by cover_rect, and the
 * tests run over the resulting list. The overloads without a list take a new one and pass it on.
 * The full-screen test also asks Windows about style, zoom and class at the time of the call, so a
 * list taken earlier can be older than those answers.
 */
#include "desk/cover.h"

#include "desk/desktop_chain.h"

namespace desk {
using platform::Hwnd;
using platform::Point;
using platform::Rect;
using platform::WindowLong;
namespace ws = platform::ws;
namespace ws_ex = platform::ws_ex;

bool is_seen_window(platform::Windows& windows, Hwnd h) {
  if (!windows.is_window_visible(h) || windows.is_iconic(h)) return false;
  if (windows.is_cloaked(h)) return false;
  const auto ex = windows.get_window_long(h, WindowLong::kExStyle);
  if (ex & (ws_ex::kNoActivate | ws_ex::kTransparent)) return false;
  // An alpha of 39 hides the window and 40 does not; when no alpha is returned, the window still
  // counts as seen.
  if (ex & ws_ex::kLayered) {
    // A colour key alone keeps the window; a fade below 40 hides it.
    if (auto alpha = windows.get_layered_alpha(h); alpha && *alpha < 40) return false;
  }
  return !is_desktop_class(windows.get_class_name(h));
}

std::optional<Rect> cover_rect(platform::Windows& windows, Hwnd h) {
  auto r = windows.get_frame_bounds(h);
  // The window rectangle is used only when the frame cannot be read; a frame that is read but
  // empty gives nullopt.
  if (!r) r = windows.get_window_rect(h);
  if (!r || r->width() <= 0 || r->height() <= 0) return std::nullopt;
  return r;
}

std::vector<WindowRect> visible_window_rects(platform::Windows& windows) {
  std::vector<WindowRect> out;
  out.reserve(64);
  for (Hwnd h : windows.enum_windows()) {
    if (!is_seen_window(windows, h)) continue;
    if (auto r = cover_rect(windows, h)) out.push_back({h, *r});
  }
  return out;
}

bool points_covered(platform::Windows& windows, std::span<const Point> points, Hwnd ignore) {
  return points_covered(visible_window_rects(windows), points, ignore);
}

bool points_covered(std::span<const WindowRect> rects, std::span<const Point> points, Hwnd ignore) {
  // One covered point is enough, and an empty `points` gives false.
  for (const Point& p : points)
    for (const auto& w : rects)
      if (w.hwnd != ignore && w.rect.contains(p)) return true;
  return false;
}

bool fullscreen_app_covers(platform::Windows& windows, const Rect& area, Hwnd ignore) {
  return fullscreen_app_covers(windows, visible_window_rects(windows), area, ignore);
}

bool fullscreen_app_covers(platform::Windows& windows, std::span<const WindowRect> rects, const Rect& area, Hwnd ignore) {
  for (const auto& w : rects) {
    if (w.hwnd == ignore) continue;
    const Rect& r = w.rect;
    // Equal edges count as covering. For an area from 0,0 to 1920,1080, a window from -8,-8 to
    // 1928,1088 passes, while one whose bottom is 1040 does not.
    if (!(r.left <= area.left && r.top <= area.top && r.right >= area.right && r.bottom >= area.bottom)) continue;
    if (windows.get_window_long(w.hwnd, WindowLong::kStyle) & ws::kThickFrame) continue;
    // Catches maximised windows that have no sizing border. A window passed over here does not end
    // the search, so a full-screen one beneath it still gives true.
    if (windows.is_zoomed(w.hwnd)) continue;
    if (windows.get_class_name(w.hwnd) == "Windows.UI.Core.CoreWindow") continue;
    return true;
  }
  return false;
}

}  // namespace desk
