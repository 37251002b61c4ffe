// The shell's windows as platform windows: made, changed and destroyed by label.
#include <algorithm>
#include <cmath>

#include "shell/shell_core.h"

namespace shell {
using platform::Hwnd;

namespace {

base::Error no_window(std::string_view label) { return base::err("no window labelled " + std::string(label)); }

// The frame, maximize and minimize bits depend on each other, so the order counts: resizable
// first, then maximizable, then minimizable.
std::uint32_t style_for(const WindowOptions& o) {
  using namespace platform;
  std::uint32_t s = o.decorations ? ws::kOverlappedWindow : (ws::kPopup | ws::kSysMenu);
  // kOverlappedWindow already brings the thick frame and the maximize box, so a fixed size takes
  // both away, and only an undecorated window needs the thick frame added to be resizable.
  if (!o.resizable) s &= ~(ws::kThickFrame | ws::kMaximizeBox);
  else if (!o.decorations) s |= ws::kThickFrame;
  // This only ever clears the bit: a window that cannot be resized has lost its box above and does
  // not get it back here.
  if (!o.maximizable) s &= ~ws::kMaximizeBox;
  if (o.minimizable) s |= ws::kMinimizeBox;
  else s &= ~ws::kMinimizeBox;
  // Keeps the window's own painting out of the area its child windows cover.
  return s | ws::kClipChildren;
}

std::uint32_t ex_style_for(const WindowOptions& o) {
  using namespace platform;
  std::uint32_t s = 0;
  if (o.always_on_top) s |= ws_ex::kTopmost;
  // A tool window stays off the taskbar, while kAppWindow puts a window there even if it has no
  // caption.
  if (o.skip_taskbar) s |= ws_ex::kToolWindow;
  else s |= ws_ex::kAppWindow;
  if (o.transparent) s |= ws_ex::kNoRedirectionBitmap;
  // A click on such a window does not make it the foreground window.
  if (!o.focusable) s |= ws_ex::kNoActivate;
  return s;
}

}  // namespace

// Falls back step by step: the window's own monitor, the primary one, the first listed, then a
// made-up 1920 x 1080 screen at scale 1. With hwnd 0 the handle is 0, so the search goes on to the
// primary monitor.
platform::DisplayMonitor ShellCore::monitor_for(Hwnd hwnd) {
  auto monitors = platform_.monitors().enum_display_monitors();
  const auto handle = hwnd ? platform_.monitors().monitor_from_window(hwnd) : 0;
  for (const auto& m : monitors)
    if (m.handle == handle) return m;
  for (const auto& m : monitors)
    if (m.primary) return m;
  if (!monitors.empty()) return monitors.front();
  return platform::DisplayMonitor{0, "", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true};
}

// Windows ties a window to the thread that made it, and only that thread can destroy it, so this
// and destroy both hand their work to the loop and return its status.
base::Status ShellCore::create_window(const WindowOptions& o) {
  return on_loop_and_wait([this, o] { return make_window(o); });
}

base::Status ShellCore::make_window(const WindowOptions& o) {
  if (o.label.empty()) return base::err("a window needs a label");
  // The label is reserved before the platform window exists. From here each path must reach settle
  // below, which ends the reservation with the window or with nullopt.
  QB_TRY_OK(windows_.reserve(o.label));
  const auto mon = monitor_for(0);
  // Sizes and positions in the options are in logical units: at scale 1.5 a width of 800 becomes
  // 1200 pixels.
  const double scale = mon.scale > 0 ? mon.scale : 1.0;
  const int w = static_cast<int>(std::lround(o.width * scale));
  const int h = static_cast<int>(std::lround(o.height * scale));
  int x = mon.rect.left, y = mon.rect.top;
  // Both coordinates are needed; with only one given, the window is centred or put at the
  // monitor's top left corner. They are scaled but not shifted by the monitor's origin.
  if (o.x && o.y) {
    x = static_cast<int>(std::lround(*o.x * scale));
    y = static_cast<int>(std::lround(*o.y * scale));
  } else if (o.center) {
    // A monitor from 0 to 1920 and a width of 1200 give x = 360. A window wider than the monitor
    // sticks out equally on both sides: 2400 gives -240.
    x = mon.rect.left + (mon.rect.width() - w) / 2;
    y = mon.rect.top + (mon.rect.height() - h) / 2;
  }
  platform::CreateWindowParams params{kWindowClass, o.title, style_for(o), ex_style_for(o), {x, y, x + w, y + h}, 0, 0};
  const Hwnd hwnd = platform_.windows().create_window(params);
  // Settled before the window is shown, so a lookup by label or handle can already find it when
  // showing and focusing it set off events.
  windows_.settle(o.label, hwnd ? std::optional(WindowInfo{o.label, hwnd, o.page, o}) : std::nullopt);
  if (!hwnd) {
    const auto texts = state<ShellTexts>();
    return base::err(texts && texts->window_not_created ? texts->window_not_created(o.label)
                                                        : "the window " + o.label + " could not be created");
  }
  if (o.visible) {
    // kShowNa shows the window without activating it. The foreground call below may be refused,
    // and the window still counts as created.
    platform_.windows().show_window(hwnd, o.focused ? platform::ShowCmd::kShow : platform::ShowCmd::kShowNa);
    if (o.focused && o.focusable) platform_.windows().set_foreground_window(hwnd);
  }
  view_changed();
  return {};
}

bool ShellCore::has_window(std::string_view label) { return windows_.contains(label); }
std::uint64_t ShellCore::window_changes() { return windows_.changes(); }
bool ShellCore::wait_for_window(std::span<const std::string_view> labels, std::stop_token stop) {
  return windows_.wait_for_any(labels, stop);
}
std::vector<std::string> ShellCore::window_labels() { return windows_.labels(); }
std::vector<WindowInfo> ShellCore::windows() { return windows_.all(); }
std::optional<std::string> ShellCore::label_of(Hwnd hwnd) { return windows_.label_of(hwnd); }

// Turns an unknown label into the error that the methods below pass straight on through QB_TRY.
base::Result<Hwnd> ShellCore::hwnd_of(std::string_view label) {
  const auto h = windows_.hwnd(label);
  if (!h) return no_window(label);
  return *h;
}

base::Result<Hwnd> ShellCore::native_handle(std::string_view label) { return hwnd_of(label); }

base::Status ShellCore::show_cmd(std::string_view label, platform::ShowCmd cmd, bool only_if_minimized) {
  QB_TRY(h, hwnd_of(label));
  // kRestore would also shrink a maximized window, so unminimize sets only_if_minimized; for a
  // window that is not minimized it does nothing here and still succeeds.
  if (!only_if_minimized || platform_.windows().is_iconic(*h)) platform_.windows().show_window(*h, cmd);
  view_changed();
  return {};
}

// A window made without the focus (the overlays) is shown again without taking it: the launcher
// or the window the person types in keeps it.
base::Status ShellCore::show(std::string_view label) {
  const auto win = windows_.find(label);
  // An unknown label takes either command, since show_cmd looks it up again and returns the error.
  const bool takes_focus = !win || win->options.focused;
  return show_cmd(label, takes_focus ? platform::ShowCmd::kShow : platform::ShowCmd::kShowNa);
}
base::Status ShellCore::hide(std::string_view label) { return show_cmd(label, platform::ShowCmd::kHide); }
base::Status ShellCore::minimize(std::string_view label) { return show_cmd(label, platform::ShowCmd::kMinimize); }
base::Status ShellCore::unminimize(std::string_view label) { return show_cmd(label, platform::ShowCmd::kRestore, true); }

base::Status ShellCore::set_focus(std::string_view label) {
  QB_TRY(h, hwnd_of(label));
  // Windows may refuse the foreground to a process that does not hold it, so this is an ordinary
  // failure to report.
  if (!platform_.windows().set_foreground_window(*h)) return base::err("the system refused to focus " + std::string(label));
  view_changed();
  return {};
}

base::Status ShellCore::set_size(std::string_view label, double width, double height) {
  auto win = windows_.find(label);
  if (!win) return no_window(label);
  // The minimum is in logical units too, so it applies before scaling: 200 asked with a minimum of
  // 320 at scale 1.25 gives 400 pixels.
  width = std::max(width, win->options.min_width.value_or(0));
  height = std::max(height, win->options.min_height.value_or(0));
  const Hwnd h = win->hwnd;
  const double scale = monitor_for(h).scale;
  const int w = static_cast<int>(std::lround(width * scale));
  const int hh = static_cast<int>(std::lround(height * scale));
  // A window of that size already is left alone: the overlays are placed again every 2 s.
  if (const auto r = platform_.windows().get_window_rect(h); r && r->width() == w && r->height() == hh) return {};
  if (!platform_.windows().set_window_pos(h, 0, 0, 0, w, hh,
                                          platform::swp::kNoMove | platform::swp::kNoZOrder | platform::swp::kNoActivate))
    return base::err("the window " + std::string(label) + " could not be resized");
  view_changed();
  return {};
}

// Takes physical pixels as they are, unlike set_size and the position in WindowOptions, which are
// scaled.
base::Status ShellCore::set_position(std::string_view label, int x, int y) {
  QB_TRY(h, hwnd_of(label));
  if (const auto r = platform_.windows().get_window_rect(*h); r && r->left == x && r->top == y) return {};
  if (!platform_.windows().set_window_pos(*h, 0, x, y, 0, 0,
                                          platform::swp::kNoSize | platform::swp::kNoZOrder | platform::swp::kNoActivate))
    return base::err("the window " + std::string(label) + " could not be moved");
  view_changed();
  return {};
}

base::Status ShellCore::set_ignore_cursor_events(std::string_view label, bool ignore) {
  QB_TRY(h, hwnd_of(label));
  using namespace platform;
  const auto ex = platform_.windows().get_window_long(*h, WindowLong::kExStyle);
  // Clicks pass through to windows below only with both bits set. Turning this off clears
  // kTransparent alone, so kLayered stays on the window.
  const auto want = ignore ? (ex | ws_ex::kTransparent | ws_ex::kLayered) : (ex & ~ws_ex::kTransparent);
  if (want != ex) platform_.windows().set_window_long(*h, WindowLong::kExStyle, want);
  view_changed();
  return {};
}

base::Status ShellCore::set_always_on_top(std::string_view label, bool on) {
  QB_TRY(h, hwnd_of(label));
  using namespace platform;
  // The zeros for position and size are ignored because of kNoMove and kNoSize; only the place in
  // the z-order changes.
  if (!platform_.windows().set_window_pos(*h, on ? hwnd_insert::kTopmost : hwnd_insert::kNoTopmost, 0, 0, 0, 0,
                                          swp::kNoMove | swp::kNoSize | swp::kNoActivate))
    return base::err("the window " + std::string(label) + " could not change its z-order");
  view_changed();
  return {};
}

base::Status ShellCore::destroy(std::string_view label) {
  return on_loop_and_wait([this, name = std::string(label)] { return destroy_window(name); });
}

base::Status ShellCore::destroy_window(const std::string& label) {
  // Removed from the table first, so the label no longer resolves while the platform window goes
  // down, and a second destroy gets the unknown-label error. The entry returned still holds the
  // handle.
  auto gone = windows_.remove(label);
  if (!gone) return no_window(label);
  platform_.windows().destroy_window(gone->hwnd);
  window_gone(label);
  // Nobody is left to answer the window's dialogs.
  dialogs_.cancel([&label](const PendingDialog& d) { return !d.owner.empty() && d.owner == label; });
  // Sent when the window is already gone: the hook can clean up but not keep it, as prevent_close
  // is not read here.
  WindowEvent ev{WindowEvent::Kind::kDestroyed};
  fire_window_event(label, ev);
  view_changed();
  return {};
}

base::Result<bool> ShellCore::is_visible(std::string_view label) {
  QB_TRY(h, hwnd_of(label));
  return platform_.windows().is_window_visible(*h);
}

base::Result<platform::Rect> ShellCore::outer_rect(std::string_view label) {
  QB_TRY(h, hwnd_of(label));
  auto r = platform_.windows().get_window_rect(*h);
  if (!r) return base::err("the window " + std::string(label) + " has no rectangle");
  return *r;
}

base::Result<double> ShellCore::scale_factor(std::string_view label) {
  QB_TRY(h, hwnd_of(label));
  return monitor_for(*h).scale;
}

void ShellCore::toggle_maximize(const std::string& label) {
  auto h = hwnd_of(label);
  if (!h) return;
  const bool zoomed = platform_.windows().is_zoomed(*h);
  platform_.windows().show_window(*h, zoomed ? platform::ShowCmd::kRestore : platform::ShowCmd::kMaximize);
  // Read after the command, so the event carries the new size, in pixels.
  auto r = platform_.windows().get_window_rect(*h);
  view_changed();
  if (r) window_resized(label, r->width(), r->height());
}

// The event goes by reference so that the hook can write an answer into it, such as prevent_close.
void ShellCore::fire_window_event(const std::string& label, WindowEvent& ev) {
  if (window_event_hook_) window_event_hook_(label, ev);
}

void ShellCore::window_close_requested(const std::string& label) {
  post([this, label] {
    // The window may have gone between the request and this job, for example when two close
    // requests were queued and the first destroyed it.
    if (!has_window(label)) return;
    WindowEvent ev{WindowEvent::Kind::kCloseRequested};
    fire_window_event(label, ev);
    if (!ev.prevent_close) (void)destroy(label);
  });
}

void ShellCore::window_focus_changed(const std::string& label, bool focused) {
  // The hook hears of the change before the page does; window_resized keeps the same order.
  post([this, label, focused] {
    WindowEvent ev{focused ? WindowEvent::Kind::kFocused : WindowEvent::Kind::kFocusLost};
    fire_window_event(label, ev);
    deliver(label, focused ? "shell:focus" : "shell:blur", Json(nullptr));
  });
}

void ShellCore::window_resized(const std::string& label, int width, int height) {
  post([this, label, width, height] {
    WindowEvent ev{WindowEvent::Kind::kResized, width, height};
    fire_window_event(label, ev);
    deliver(label, "shell:resized", Json{{"width", width}, {"height", height}});
  });
}

}  // namespace shell
