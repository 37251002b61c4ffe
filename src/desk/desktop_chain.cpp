/*
 * Works on class names alone and keeps nothing between calls, so an answer holds only for the
 * moment it was read.
 */
#include "desk/desktop_chain.h"

namespace desk {
using platform::Hwnd;

bool is_desktop_class(const std::string& c) { return c == "Progman" || c == "WorkerW"; }

std::optional<Hwnd> find_child_window(platform::Windows& windows, Hwnd parent, Hwnd after, const std::string& class_name) {
  const Hwnd h = windows.find_window_ex(parent, after, class_name, std::nullopt);
  if (!h) return std::nullopt;
  return h;
}

std::optional<Hwnd> find_desktop_layer(platform::Windows& windows) {
  std::optional<Hwnd> found;
  for (Hwnd top : windows.enum_windows()) {
    if (!find_child_window(windows, top, 0, "SHELLDLL_DefView")) continue;
    // The search starts after `top`, so a WorkerW above the icon view's window is not taken for
    // it.
    if (auto worker = find_child_window(windows, 0, top, "WorkerW")) found = worker;
  }
  return found;
}

bool is_desktop_at_point(platform::Windows& windows, platform::Point p) {
  const Hwnd under = windows.window_from_point(p);
  if (!under) return false;
  const Hwnd root = windows.get_ancestor(under, platform::Ancestor::kRoot);
  // When no root is given, the window under the point is judged by its own class.
  return is_desktop_class(windows.get_class_name(root ? root : under));
}

}  // namespace desk
