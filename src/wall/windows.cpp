/*
 * Creates one hidden web window per monitor, moves it into the desktop behind the icons, and
 * answers that window's page with what to show. The monitor index ties it together: it gives the
 * window's label, selects the entry in the monitor and status lists, and is the key of the
 * wallpaper assignment. attach_wall_window leaves either a fully pinned window or none of its own
 * making. The application state is read under its lock and copied out, so window calls run without
 * it.
 */
#include "wall/windows.h"

#include "desk/desktop_chain.h"
#include "state/settings_json.h"
#include "wall/labels.h"
#include "wall/texts.h"

namespace wall {
using platform::Hwnd;
namespace swp = platform::swp;

namespace {

// Applies to each of the two messages, so a desktop that does not respond delays the pinning by
// about two seconds at most instead of blocking it.
constexpr std::uint32_t kSmtoTimeoutMs = 1000;

// Pins the window behind the desktop icons; an error text when the desktop has no place for it.
base::Status pin_behind_icons(platform::Windows& w, Hwnd hwnd, const state::MonitorInfo& m, int vx, int vy) {
  const Hwnd progman = w.find_window(std::string("Progman"), std::nullopt);
  if (!progman) return base::err("Progman: the desktop window was not found");
  // Asks the desktop for its wallpaper layer (the WorkerW behind the icons).
  (void)w.send_message_timeout(progman, platform::wm::kSpawnWorker, 0xD, 1, platform::smto::kNormal, kSmtoTimeoutMs);
  (void)w.send_message_timeout(progman, platform::wm::kSpawnWorker, 0, 0, platform::smto::kNormal, kSmtoTimeoutMs);
  // The layer's client area starts at the virtual screen's origin.
  const int x = m.x - vx, y = m.y - vy;

  // Where the layer is found tells the two desktop layouts apart, so this lookup has to follow the
  // messages that ask for it.
  if (auto worker = desk::find_child_window(w, progman, 0, "WorkerW")) {
    // Newer desktops: the layer lives inside Progman, under the icon view.
    const auto icons = desk::find_child_window(w, progman, 0, "SHELLDLL_DefView");
    const auto ex = w.get_window_long(hwnd, platform::WindowLong::kExStyle);
    // The style is added to the existing bits, and the alpha of 255 keeps the window opaque; a
    // layered window is not drawn until its attributes are set.
    w.set_window_long(hwnd, platform::WindowLong::kExStyle, ex | platform::ws_ex::kLayered);
    (void)w.set_layered_alpha(hwnd, 255);
    if (!w.set_parent(hwnd, progman)) return base::err("SetParent: the window could not be moved into the desktop");
    // Placing the window after the icon view puts it directly beneath the icons, and the next call
    // puts the WorkerW beneath the window. The parent is set first because the position of a child
    // window counts from its parent's client area.
    if (!w.set_window_pos(hwnd, icons ? *icons : platform::hwnd_insert::kTop, x, y, m.w, m.h,
                          swp::kShowWindow | swp::kNoActivate))
      return base::err("SetWindowPos: the window could not be placed on the desktop");
    (void)w.set_window_pos(*worker, hwnd, 0, 0, 0, 0, swp::kNoActivate | swp::kNoMove | swp::kNoSize);
    return {};
  }
  // Older desktops: the layer is a top-level WorkerW behind the one holding the icons.
  const auto layer = desk::find_desktop_layer(w);
  // In this layout the window becomes a child of the layer itself, so the top of the layer's
  // children is still behind the icons.
  if (!layer) return state::text_error(text::kNoDesktopLayer);
  if (!w.set_parent(hwnd, *layer)) return base::err("SetParent: the window could not be moved into the desktop");
  if (!w.set_window_pos(hwnd, platform::hwnd_insert::kTop, x, y, m.w, m.h, swp::kShowWindow | swp::kNoActivate))
    return base::err("SetWindowPos: the window could not be placed on the desktop");
  return {};
}

}  // namespace

base::Status attach_wall_window(const Env& env, std::uint64_t index) {
  const std::string label = wall_label(index);
  // An existing window is taken as attached, which makes repeated calls harmless but requires
  // every failure below to destroy what it created.
  if (env.shell.has_window(label)) return {};
  state::MonitorInfo monitor;
  {
    auto s = state::app_state(env.shell).lock();
    if (index >= s->monitors.size()) return state::text_error(text::kDisplayNotFound);
    monitor = s->monitors[index];
  }
  shell::WindowOptions o;
  o.label = label;
  o.page = "wall.html";
  o.title = "Quillbeam fondo";
  // Stays hidden until pin_behind_icons shows it in place; otherwise it would appear briefly as an
  // ordinary window above the others.
  o.visible = false;
  o.decorations = false;
  o.resizable = false;
  o.maximizable = false;
  o.minimizable = false;
  o.shadow = false;
  o.skip_taskbar = true;
  o.focused = false;
  if (auto st = env.shell.create_window(o); !st) {
    // Another caller made it in the meantime.
    if (env.shell.has_window(label)) return {};
    return st;
  }
  auto hwnd = env.shell.native_handle(label);
  if (!hwnd) {
    (void)env.shell.destroy(label);
    return base::err(hwnd.error());
  }
  auto& gdi = env.platform.gdi();
  // The origin is negative when a monitor lies left of or above the primary one. With vx at -1920,
  // a monitor at -1920 is placed at 0 and the primary at 1920.
  const int vx = gdi.get_system_metrics(platform::sm::kXVirtualScreen);
  const int vy = gdi.get_system_metrics(platform::sm::kYVirtualScreen);
  if (auto st = pin_behind_icons(env.platform.windows(), *hwnd, monitor, vx, vy); !st) {
    // A window left half-pinned would make the next call report success without a wallpaper.
    (void)env.shell.destroy(label);
    return st;
  }
  return {};
}

void close_wall_window(shell::Shell& shell, std::uint64_t index) {
  const std::string label = wall_label(index);
  if (shell.has_window(label)) (void)shell.destroy(label);
}

// Assignments are keyed by the index as decimal text. An assignment whose item has left the
// library gives none, and the item is returned as a copy that stays usable after the caller
// releases the lock.
std::optional<state::Item> wallpaper_for_monitor(const state::AppStateData& data, std::uint64_t index) {
  auto it = data.config.assignments.find(std::to_string(index));
  if (it == data.config.assignments.end()) return std::nullopt;
  for (const auto& item : data.library)
    if (item.id == it->second) return item;
  return std::nullopt;
}

base::Json wall_ready(shell::Shell& shell, std::string_view caller_label) {
  const std::uint64_t index = monitor_from_label(caller_label);
  std::optional<state::Item> item;
  // Index 0 stands in as the primary monitor until the monitor list has an entry that says
  // otherwise.
  bool playing = false, primary = index == 0;
  base::Json config;
  {
    auto s = state::app_state(shell).lock();
    item = wallpaper_for_monitor(*s, index);
    // The status and monitor lists may be shorter than the index asks for, so each is checked on
    // its own; without a status the page is told that nothing plays.
    if (index < s->statuses.size()) playing = s->statuses[index].playing;
    if (index < s->monitors.size()) primary = s->monitors[index].primary;
    config = state::settings_for_window(s->config, caller_label);
  }
  return base::Json{{"item", item ? state::item_json(*item) : base::Json()},
                    {"playing", playing},
                    {"config", std::move(config)},
                    {"primary", primary}};
}

}  // namespace wall
