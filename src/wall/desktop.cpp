#include "wall/desktop.h"

namespace wall {
using platform::Hwnd;
using platform::Point;
using platform::Rect;
using platform::WindowLong;
namespace ws = platform::ws;
namespace ws_ex = platform::ws_ex;

namespace {

bool is_desktop_class(const std::string& c) { return c == "Progman" || c == "WorkerW"; }

}  // namespace

std::vector<WindowRect> visible_window_rects(platform::Windows& windows) {
  std::vector<WindowRect> out;
  out.reserve(64);
  for (Hwnd h : windows.enum_windows()) {
    if (!windows.is_window_visible(h) || windows.is_iconic(h)) continue;
    if (windows.is_cloaked(h)) continue;
    const auto ex = windows.get_window_long(h, WindowLong::kExStyle);
    if (ex & (ws_ex::kNoActivate | ws_ex::kTransparent)) continue;
    if (ex & ws_ex::kLayered) {
      // A colour key alone keeps the window; a fade below 40 hides it.
      if (auto alpha = windows.get_layered_alpha(h); alpha && *alpha < 40) continue;
    }
    if (is_desktop_class(windows.get_class_name(h))) continue;
    auto r = windows.get_frame_bounds(h);
    if (!r) r = windows.get_window_rect(h);
    if (!r || r->width() <= 0 || r->height() <= 0) continue;
    out.push_back({h, *r});
  }
  return out;
}

bool points_covered(platform::Windows& windows, std::span<const Point> points, Hwnd ignore) {
  const auto rects = visible_window_rects(windows);
  for (const Point& p : points)
    for (const auto& w : rects)
      if (w.hwnd != ignore && w.rect.contains(p)) return true;
  return false;
}

bool fullscreen_app_covers(platform::Windows& windows, const Rect& area, Hwnd ignore) {
  for (const auto& w : visible_window_rects(windows)) {
    if (w.hwnd == ignore) continue;
    const Rect& r = w.rect;
    if (!(r.left <= area.left && r.top <= area.top && r.right >= area.right && r.bottom >= area.bottom)) continue;
    if (windows.get_window_long(w.hwnd, WindowLong::kStyle) & ws::kThickFrame) continue;
    if (windows.is_zoomed(w.hwnd)) continue;
    if (windows.get_class_name(w.hwnd) == "Windows.UI.Core.CoreWindow") continue;
    return true;
  }
  return false;
}

bool is_desktop_at_point(platform::Windows& windows, Point p) {
  const Hwnd h = windows.window_from_point(p);
  if (!h) return false;
  const Hwnd root = windows.get_ancestor(h, platform::Ancestor::kRoot);
  return is_desktop_class(windows.get_class_name(root ? root : h));
}

std::optional<Hwnd> find_child_window(platform::Windows& windows, Hwnd parent, Hwnd after, const std::string& class_name) {
  const Hwnd h = windows.find_window_ex(parent, after, class_name, std::nullopt);
  if (!h) return std::nullopt;
  return h;
}

std::optional<Hwnd> find_desktop_layer(platform::Windows& windows) {
  std::optional<Hwnd> found;
  for (Hwnd top : windows.enum_windows()) {
    if (!find_child_window(windows, top, 0, "SHELLDLL_DefView")) continue;
    if (auto worker = find_child_window(windows, 0, top, "WorkerW")) found = worker;
  }
  return found;
}

std::optional<Point> get_cursor_pos(platform::Input& input) { return input.get_cursor_pos(); }

Hwnd window_hwnd(shell::Shell& shell, std::string_view label) {
  auto h = shell.native_handle(label);
  return h ? *h : 0;
}

PowerState battery_status(platform::Power& power) {
  const auto s = power.get_power_status();
  if (!s) return {PowerState::kUnknown, 0};
  if (!s->has_battery) return {PowerState::kUnknown, 0};
  if (!s->percent) return {PowerState::kUnknown, 255};
  return {s->on_ac ? PowerState::kOnMains : PowerState::kOnBattery, *s->percent};
}

void launch_explorer(platform::Processes& processes, const std::string& argument) {
  (void)processes.spawn_detached({"explorer", argument});
}

bool class_key_exists(platform::Registry& registry, const std::string& name) {
  if (name.empty()) return false;
  const std::string key = "Software\\Classes\\" + name;
  return registry.key_exists(platform::Hive::kCurrentUser, key) || registry.key_exists(platform::Hive::kLocalMachine, key);
}

void refresh_static_wallpaper(platform::ShellItems& shell_items) {
  (void)shell_items.set_desktop_wallpaper(shell_items.desktop_wallpaper());
}

}  // namespace wall
