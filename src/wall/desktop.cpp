#include "wall/desktop.h"

namespace wall {
using platform::Hwnd;
using platform::WindowLong;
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

PowerState battery_status(platform::Power& power) {
  const auto s = power.get_power_status();
  if (!s) return {PowerState::kUnknown, 0};
  if (!s->has_battery) return {PowerState::kUnknown, 0};
  if (!s->percent) return {PowerState::kUnknown, 255};
  return {s->on_ac ? PowerState::kOnMains : PowerState::kOnBattery, *s->percent};
}

void refresh_static_wallpaper(platform::ShellItems& shell_items) {
  (void)shell_items.set_desktop_wallpaper(shell_items.desktop_wallpaper());
}

}  // namespace wall
