// Windows, the desktop chain, monitors and the pointer, shaped after the Win32 calls the core makes.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

struct DisplayMonitor {
  Hmonitor handle = 0;
  std::string device_name;  // "\\.\DISPLAY1"
  Rect rect;                // physical pixels; origins may be negative
  Rect work;                // rect minus the taskbar and the other app bars
  double scale = 1.0;       // 1.0 at 96 dpi
  bool primary = false;
};

// What CreateWindowExW is given by the shell for its own windows.
struct CreateWindowParams {
  std::string class_name;
  std::string title;
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  Rect rect;
  Hwnd parent = 0;
  Hwnd owner = 0;
};

class Windows {
 public:
  virtual ~Windows() = default;

  // --- creation (the shell's own windows) ---
  virtual Hwnd create_window(const CreateWindowParams& params) = 0;
  virtual bool destroy_window(Hwnd h) = 0;

  // --- lookup ---
  // FindWindowW: top-level windows; empty optional means "any".
  virtual Hwnd find_window(const std::optional<std::string>& class_name,
                           const std::optional<std::string>& title) = 0;
  // FindWindowExW: children of `parent` (0 = top level) after `child_after` in z-order.
  virtual Hwnd find_window_ex(Hwnd parent, Hwnd child_after, const std::optional<std::string>& class_name,
                              const std::optional<std::string>& title) = 0;
  // EnumWindows: top-level windows, topmost first.
  virtual std::vector<Hwnd> enum_windows() = 0;
  // EnumChildWindows: every descendant, depth first, each parent's children topmost first.
  virtual std::vector<Hwnd> enum_child_windows(Hwnd parent) = 0;
  virtual Hwnd window_from_point(Point p) = 0;
  virtual Hwnd get_ancestor(Hwnd h, Ancestor kind) = 0;
  virtual Hwnd get_parent(Hwnd h) = 0;
  virtual Hwnd get_owner(Hwnd h) = 0;
  virtual Hwnd get_desktop_window() = 0;
  virtual Hwnd get_shell_window() = 0;  // Progman, or 0

  // --- attributes ---
  virtual bool is_window(Hwnd h) = 0;
  virtual std::string get_class_name(Hwnd h) = 0;
  virtual std::string get_window_text(Hwnd h) = 0;
  virtual bool set_window_text(Hwnd h, const std::string& text) = 0;
  virtual Pid get_window_process_id(Hwnd h) = 0;
  // The AppUserModelID of the window's property store, when it has one.
  virtual std::optional<std::string> get_window_app_id(Hwnd h) = 0;
  virtual std::optional<Rect> get_window_rect(Hwnd h) = 0;
  // DWMWA_EXTENDED_FRAME_BOUNDS: the visible frame without the invisible resize borders.
  virtual std::optional<Rect> get_frame_bounds(Hwnd h) = 0;
  virtual std::uint32_t get_window_long(Hwnd h, WindowLong which) = 0;
  // Returns the previous value, 0 on failure.
  virtual std::uint32_t set_window_long(Hwnd h, WindowLong which, std::uint32_t value) = 0;
  virtual bool is_window_visible(Hwnd h) = 0;  // the window and all its parents visible
  virtual bool is_iconic(Hwnd h) = 0;
  virtual bool is_zoomed(Hwnd h) = 0;
  virtual bool is_cloaked(Hwnd h) = 0;  // DWMWA_CLOAKED
  virtual bool set_layered_alpha(Hwnd h, std::uint8_t alpha) = 0;
  virtual std::optional<std::uint8_t> get_layered_alpha(Hwnd h) = 0;
  // GetPropW: 0 when the window has no such property.
  virtual std::uintptr_t get_prop(Hwnd h, const std::string& name) = 0;

  // --- drag and drop (OLE), on the thread that owns the window ---
  // RegisterDragDrop with a drop target (an interface pointer); fails when one is registered.
  virtual bool register_drag_drop(Hwnd h, std::uintptr_t target) = 0;
  // RevokeDragDrop; fails when none is registered.
  virtual bool revoke_drag_drop(Hwnd h) = 0;

  // --- placement ---
  // Returns the previous parent, 0 on failure. new_parent 0 makes the window top level.
  virtual Hwnd set_parent(Hwnd child, Hwnd new_parent) = 0;
  virtual bool set_window_pos(Hwnd h, Hwnd insert_after, int x, int y, int cx, int cy, std::uint32_t flags) = 0;
  // Returns whether the window was visible before.
  virtual bool show_window(Hwnd h, ShowCmd cmd) = 0;
  virtual bool set_foreground_window(Hwnd h) = 0;
  virtual Hwnd get_foreground_window() = 0;

  // --- changes ---
  // A count that grows whenever the desktop may have changed what a walk of the top-level windows
  // finds: a window made, destroyed, shown, hidden, moved, restyled, faded, cloaked or brought to
  // the front, a monitor or an app bar changed. On Windows a WinEvent hook bumps it. Equal counts
  // mean nothing changed in between; a walk must read it before it starts.
  virtual std::uint64_t desktop_generation() = 0;

  // --- messages ---
  // SendMessageTimeoutW; nullopt when the call timed out or failed.
  virtual std::optional<std::intptr_t> send_message_timeout(Hwnd h, std::uint32_t msg, std::uintptr_t wparam,
                                                            std::intptr_t lparam, std::uint32_t flags,
                                                            std::uint32_t timeout_ms) = 0;
  virtual bool post_message(Hwnd h, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) = 0;
  // SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, area, SMTO_ABORTIFHUNG, timeout):
  // tells every top-level window that a setting of `area` changed; the answers are not read.
  virtual void broadcast_setting_change(const std::string& area, std::uint32_t timeout_ms) = 0;
};

class Monitors {
 public:
  virtual ~Monitors() = default;
  // EnumDisplayMonitors with GetMonitorInfoW and the effective dpi of each.
  virtual std::vector<DisplayMonitor> enum_display_monitors() = 0;
  // MonitorFromWindow / MonitorFromPoint with MONITOR_DEFAULTTONEAREST.
  virtual Hmonitor monitor_from_window(Hwnd h) = 0;
  virtual Hmonitor monitor_from_point(Point p) = 0;
};

// One input event for SendInput.
struct InputEvent {
  enum class Kind { kKeyDown, kKeyUp, kMouseMove, kLeftDown, kLeftUp, kRightDown, kRightUp, kWheel } kind;
  int vk = 0;      // keys
  Point point{};   // mouse, absolute screen pixels
  int wheel = 0;   // wheel delta
};

class Input {
 public:
  virtual ~Input() = default;
  virtual Point get_cursor_pos() = 0;
  // GetAsyncKeyState: true while the key or button is down.
  virtual bool is_key_down(int vk) = 0;
  // SendInput; returns the number of events inserted.
  virtual int send_input(const std::vector<InputEvent>& events) = 0;
};

// RegisterHotKey on a thread's message queue; the loop waits for WM_HOTKEY.
class HotKeys {
 public:
  virtual ~HotKeys() = default;
  static constexpr std::uint32_t kModAlt = 0x1, kModControl = 0x2, kModShift = 0x4, kModWin = 0x8,
                                 kModNoRepeat = 0x4000;
  virtual bool register_hot_key(int id, std::uint32_t modifiers, int vk) = 0;
  virtual bool unregister_hot_key(int id) = 0;
  // Waits for a registered hot key until one is pressed (its id) or a stop is requested (nothing).
  // On Windows: GetMessage for WM_HOTKEY, with a stop callback that posts WM_QUIT to the thread.
  virtual std::optional<int> wait_hot_key(std::stop_token stop) = 0;
};

}  // namespace platform
