// The Windows, Monitors, Input and HotKeys areas over user32. Handles are the system's own.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/windows.h"

namespace win32 {

// The hook thread captures this and a global points at generation_, so an object must stay where
// it was built; its atomic members already rule out copying and moving.
class WinWindows final : public platform::Windows {
 public:
  WinWindows();
  // Blocks until the hook thread has ended, if this object started one.
  ~WinWindows() override;

  // Returns 0 when the class cannot be registered or the window cannot be made. The class uses
  // DefWindowProcW, so such a window has no behavior of its own.
  platform::Hwnd create_window(const platform::CreateWindowParams& params) override;
  // Windows lets just the thread that created a window destroy it.
  bool destroy_window(platform::Hwnd h) override;
  // An argument left empty matches any class or any title.
  platform::Hwnd find_window(const std::optional<std::string>& class_name,
                             const std::optional<std::string>& title) override;
  platform::Hwnd find_window_ex(platform::Hwnd parent, platform::Hwnd child_after,
                                const std::optional<std::string>& class_name,
                                const std::optional<std::string>& title) override;
  std::vector<platform::Hwnd> enum_windows() override;
  std::vector<platform::Hwnd> enum_child_windows(platform::Hwnd parent) override;
  platform::Hwnd window_from_point(platform::Point p) override;
  platform::Hwnd get_ancestor(platform::Hwnd h, platform::Ancestor kind) override;
  platform::Hwnd get_parent(platform::Hwnd h) override;
  platform::Hwnd get_owner(platform::Hwnd h) override;
  platform::Hwnd get_desktop_window() override;
  platform::Hwnd get_shell_window() override;
  bool is_window(platform::Hwnd h) override;
  // Empty when the handle is not valid; names are read through a 256-character buffer.
  std::string get_class_name(platform::Hwnd h) override;
  std::string get_window_text(platform::Hwnd h) override;
  bool set_window_text(platform::Hwnd h, const std::string& text) override;
  platform::Pid get_window_process_id(platform::Hwnd h) override;
  // Empty when the window has no explicit application id, or when the lookup fails.
  std::optional<std::string> get_window_app_id(platform::Hwnd h) override;
  std::optional<platform::Rect> get_window_rect(platform::Hwnd h) override;
  // Not yet run: Wine's DWM answers E_NOTIMPL, so this answers nothing there.
  std::optional<platform::Rect> get_frame_bounds(platform::Hwnd h) override;
  std::uint32_t get_window_long(platform::Hwnd h, platform::WindowLong which) override;
  // Returns the former value; 0 can mean failure or a former value of 0.
  std::uint32_t set_window_long(platform::Hwnd h, platform::WindowLong which, std::uint32_t value) override;
  bool is_window_visible(platform::Hwnd h) override;
  bool is_iconic(platform::Hwnd h) override;
  bool is_zoomed(platform::Hwnd h) override;
  // Not yet run (DWM): false when DwmGetWindowAttribute fails.
  bool is_cloaked(platform::Hwnd h) override;
  bool set_layered_alpha(platform::Hwnd h, std::uint8_t alpha) override;
  // Empty unless the window is layered and has an alpha set through its attributes.
  std::optional<std::uint8_t> get_layered_alpha(platform::Hwnd h) override;
  std::uintptr_t get_prop(platform::Hwnd h, const std::string& name) override;
  bool register_drag_drop(platform::Hwnd h, std::uintptr_t target) override;
  bool revoke_drag_drop(platform::Hwnd h) override;
  platform::Hwnd set_parent(platform::Hwnd child, platform::Hwnd new_parent) override;
  bool set_window_pos(platform::Hwnd h, platform::Hwnd insert_after, int x, int y, int cx, int cy,
                      std::uint32_t flags) override;
  // Returns whether the window was visible before the call.
  bool show_window(platform::Hwnd h, platform::ShowCmd cmd) override;
  // False for a dead handle, or when the system refuses to hand over the foreground.
  bool set_foreground_window(platform::Hwnd h) override;
  platform::Hwnd get_foreground_window() override;
  // Bumped by this area's own changes at once, and by a WinEvent hook (on a thread of its own,
  // started by the first call) for everyone else's.
  std::uint64_t desktop_generation() override;
  // Empty on timeout or failure; otherwise the value the window returned.
  std::optional<std::intptr_t> send_message_timeout(platform::Hwnd h, std::uint32_t msg, std::uintptr_t wparam,
                                                    std::intptr_t lparam, std::uint32_t flags,
                                                    std::uint32_t timeout_ms) override;
  // True means the message was queued, not that it was handled.
  bool post_message(platform::Hwnd h, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override;
  void broadcast_setting_change(const std::string& area, std::uint32_t timeout_ms) override;

 private:
  // Called after this object's own changes, which the hook is told to skip. It can run on several
  // threads at once with the hook's own increments.
  void bump() { generation_.fetch_add(1, std::memory_order_relaxed); }
  // Starts at 1, so a caller that keeps 0 for "not read yet" sees the first reading as a change.
  std::atomic<std::uint64_t> generation_{1};
  // 0 until the hook thread has its message queue; the type matches DWORD without needing
  // windows.h here.
  std::atomic<unsigned long> hook_thread_id_{0};
  // Stays empty in an object that did not get the hook, which the destructor checks.
  std::thread hook_thread_;
  // Set by the first desktop_generation call and not cleared again, so the hook is tried once per
  // object.
  std::atomic_flag hook_started_ = ATOMIC_FLAG_INIT;
};

class WinMonitors final : public platform::Monitors {
 public:
  std::vector<platform::DisplayMonitor> enum_display_monitors() override;
  // Falls back to the nearest monitor, as monitor_from_point does.
  platform::Hmonitor monitor_from_window(platform::Hwnd h) override;
  platform::Hmonitor monitor_from_point(platform::Point p) override;
};

class WinInput final : public platform::Input {
 public:
  platform::Point get_cursor_pos() override;
  bool is_key_down(int vk) override;
  // Returns how many events the system accepted; 0 for an empty list.
  int send_input(const std::vector<platform::InputEvent>& events) override;
};

// Hot keys belong to the thread that registers them; wait_hot_key must be called on it.
class WinHotKeys final : public platform::HotKeys {
 public:
  bool register_hot_key(int id, std::uint32_t modifiers, int vk) override;
  bool unregister_hot_key(int id) override;
  // Blocks until a hot key arrives and returns its id; empty after a stop request or a failed
  // read.
  std::optional<int> wait_hot_key(std::stop_token stop) override;
};

}  // namespace win32
