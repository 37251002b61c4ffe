/*
 * Answers questions about the Windows desktop: which windows cover it, where its layer and primary
 * monitor are, what lies under a point, and whether the machine runs on battery.
 * visible_window_rects takes the filtered snapshot that the coverage tests work on; their shorter
 * overloads take a fresh one per call, so a caller with several questions can take one and pass it
 * on. A second part brings the web view's child windows onto one drop target, with
 * drop_target_gaps serving both the check and the repair. The functions hold no state between
 * calls.
 */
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

// The window property in which OLE keeps a window's registered drop target.
constexpr const char* kDropTargetProp = "OleDropTargetInterface";

}  // namespace

std::vector<WindowRect> visible_window_rects(platform::Windows& windows) {
  std::vector<WindowRect> out;
  out.reserve(64);
  for (Hwnd h : windows.enum_windows()) {
    if (!windows.is_window_visible(h) || windows.is_iconic(h)) continue;
    // A cloaked window counts as visible to the system though nothing of it is drawn, as with
    // windows on another virtual desktop.
    if (windows.is_cloaked(h)) continue;
    const auto ex = windows.get_window_long(h, WindowLong::kExStyle);
    // Either style is enough to leave a window out, which drops click-through overlays and panels
    // that never take the focus.
    if (ex & (ws_ex::kNoActivate | ws_ex::kTransparent)) continue;
    if (ex & ws_ex::kLayered) {
      // A colour key alone keeps the window; a fade below 40 hides it.
      if (auto alpha = windows.get_layered_alpha(h); alpha && *alpha < 40) continue;
    }
    // The desktop's own windows span the monitors and would make them look covered.
    if (is_desktop_class(windows.get_class_name(h))) continue;
    // The frame bounds come first; the plain window rectangle is the fallback when there are none.
    auto r = windows.get_frame_bounds(h);
    if (!r) r = windows.get_window_rect(h);
    if (!r || r->width() <= 0 || r->height() <= 0) continue;
    out.push_back({h, *r});
  }
  return out;
}

bool points_covered(platform::Windows& windows, std::span<const Point> points, Hwnd ignore) {
  return points_covered(visible_window_rects(windows), points, ignore);
}

// One covered point is enough for true; the points need not all be covered. No points gives false.
bool points_covered(std::span<const WindowRect> rects, std::span<const Point> points, Hwnd ignore) {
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
    if (!(r.left <= area.left && r.top <= area.top && r.right >= area.right && r.bottom >= area.bottom)) continue;
    // A window with a sizing border or in the maximized state is an ordinary one that happens to
    // fill the area, so it does not count as a fullscreen app.
    if (windows.get_window_long(w.hwnd, WindowLong::kStyle) & ws::kThickFrame) continue;
    if (windows.is_zoomed(w.hwnd)) continue;
    // The class of system surfaces such as Start, which can span the monitor without being an app.
    if (windows.get_class_name(w.hwnd) == "Windows.UI.Core.CoreWindow") continue;
    return true;
  }
  return false;
}

std::optional<Hwnd> find_child_window(platform::Windows& windows, Hwnd parent, Hwnd after, const std::string& class_name) {
  // No title is given, so the class alone decides. Searching on from `after` lets a caller step
  // through siblings.
  const Hwnd h = windows.find_window_ex(parent, after, class_name, std::nullopt);
  if (!h) return std::nullopt;
  return h;
}

std::optional<Hwnd> find_desktop_layer(platform::Windows& windows) {
  std::optional<Hwnd> found;
  for (Hwnd top : windows.enum_windows()) {
    // The window holding SHELLDLL_DefView carries the desktop icons. The layer wanted is the next
    // top-level WorkerW after it, hence the search with parent 0 starting from `top`. If several
    // match, the last one found wins.
    if (!find_child_window(windows, top, 0, "SHELLDLL_DefView")) continue;
    if (auto worker = find_child_window(windows, 0, top, "WorkerW")) found = worker;
  }
  return found;
}

std::optional<platform::DisplayMonitor> primary_display(platform::Monitors& monitors) {
  return primary_display(monitors.enum_display_monitors());
}

std::optional<platform::DisplayMonitor> primary_display(std::span<const platform::DisplayMonitor> monitors) {
  for (const auto& m : monitors)
    if (m.primary) return m;
  return std::nullopt;
}

DeskSample read_desk(platform::Platform& platform, base::Clock& clock) {
  // Braced values are evaluated left to right, so the time is read after the cursor, button and
  // monitors.
  return {get_cursor_pos(platform.input()), platform.input().is_key_down(platform::vk::kLButton),
          platform.monitors().enum_display_monitors(), clock.monotonic()};
}

bool is_desktop_at_point(platform::Windows& windows, Point p) {
  const Hwnd under = windows.window_from_point(p);
  if (!under) return false;
  // The point usually hits a child, such as the icon list, whose class says nothing about the
  // desktop; the root's class does. Without a root the window itself is tested.
  const Hwnd root = windows.get_ancestor(under, platform::Ancestor::kRoot);
  return is_desktop_class(windows.get_class_name(root ? root : under));
}

bool class_key_exists(platform::Registry& registry, const std::string& name) {
  return registry.key_exists(platform::Hive::kClassesRoot, name);
}

std::optional<Point> get_cursor_pos(platform::Input& input) { return input.get_cursor_pos(); }

Hwnd window_hwnd(shell::Shell& shell, std::string_view label) {
  // 0 stands for no window, which drop_target_gaps tests before it goes on.
  auto h = shell.native_handle(label);
  return h ? *h : 0;
}

namespace {

// The web view's child windows that lack its drop target, and the target; none when it has none.
struct DropTargetGaps {
  std::uintptr_t target = 0;
  std::vector<Hwnd> lacking;
};

DropTargetGaps drop_target_gaps(shell::Shell& shell, platform::Windows& windows, std::string_view label) {
  DropTargetGaps gaps;
  const Hwnd top = window_hwnd(shell, label);
  if (!top) return gaps;
  const auto children = windows.enum_child_windows(top);
  for (Hwnd h : children)
    if (windows.get_class_name(h) == "Chrome_WidgetWin_0") {
      // The first child of this class decides, even when it has no target.
      gaps.target = windows.get_prop(h, kDropTargetProp);
      break;
    }
  // Neither 0 nor -1 is taken as a target, and the empty result makes both callers do nothing.
  if (gaps.target == 0 || gaps.target == static_cast<std::uintptr_t>(-1)) return {};
  for (Hwnd h : children) {
    const std::string cls = windows.get_class_name(h);
    if (cls != "Chrome_RenderWidgetHostHWND" && cls != "Intermediate D3D Window" && cls != "Chrome_WidgetWin_1") continue;
    // Compares the stored values, so a child with a different target counts as lacking, just like
    // one with none.
    if (windows.get_prop(h, kDropTargetProp) != gaps.target) gaps.lacking.push_back(h);
  }
  return gaps;
}

}  // namespace

void share_drop_target(shell::Shell& shell, platform::Windows& windows, std::string_view label) {
  // Each window is revoked before it is registered, because OLE refuses a second registration on
  // the same window. Results are ignored, so one failure doesn't stop the rest, and
  // drop_target_needs_sharing can tell afterwards whether gaps remain.
  const auto gaps = drop_target_gaps(shell, windows, label);
  for (Hwnd h : gaps.lacking) {
    (void)windows.revoke_drag_drop(h);
    (void)windows.register_drag_drop(h, gaps.target);
  }
}

bool drop_target_needs_sharing(shell::Shell& shell, platform::Windows& windows, std::string_view label) {
  return !drop_target_gaps(shell, windows, label).lacking.empty();
}

PowerState battery_status(platform::Power& power) {
  const auto s = power.get_power_status();
  if (!s) return {PowerState::kUnknown, 0};
  // No battery is reported as unknown with a charge of 0, while a battery whose charge can't be
  // read gives 255, outside the percent range. Both stay unknown, even if the machine is off
  // mains.
  if (!s->has_battery) return {PowerState::kUnknown, 0};
  if (!s->percent) return {PowerState::kUnknown, 255};
  return {s->on_ac ? PowerState::kOnMains : PowerState::kOnBattery, *s->percent};
}

void refresh_static_wallpaper(platform::ShellItems& shell_items) {
  (void)shell_items.set_desktop_wallpaper(shell_items.desktop_wallpaper());
}

}  // namespace wall
