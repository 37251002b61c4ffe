// The window tree of the simulated desktop: monitors, top-level windows in z-order (the topmost
// band above the rest, Progman pinned at the bottom), children per parent in z-order, the
// desktop chain, the taskbars, and the foreground window with its refusal rule.
//
// Every rectangle is in screen coordinates, children included. A child's position given to
// set_window_pos is relative to its parent's rectangle (no non-client area is modelled).
// Not thread-safe: the sim keeps it under its model lock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/devices.h"
#include "platform/sim/scenario.h"
#include "platform/windows.h"

namespace sim {

enum class Role { kProgman, kDefView, kFolderView, kWorkerW, kTaskbar, kApp, kOwn };
const char* role_name(Role r);

struct Window {
  platform::Hwnd hwnd = 0;
  platform::Hwnd parent = 0;  // 0: top level
  platform::Hwnd owner = 0;
  std::vector<platform::Hwnd> children;  // top of the z-order first
  Role role = Role::kApp;
  std::string class_name;
  std::string title;
  platform::Pid pid = 0;
  std::string exe;
  std::optional<std::string> app_id;
  platform::Rect rect;    // where it is now
  platform::Rect normal;  // its restored placement
  bool restore_maximized = false;
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  std::optional<std::uint8_t> alpha;  // set by SetLayeredWindowAttributes
  bool cloaked = false;
  std::map<std::string, std::uintptr_t, std::less<>> props;  // SetPropW / GetPropW
  // While full screen: the style and placement to go back to.
  struct Windowed {
    std::uint32_t style = 0;
    platform::Rect rect;
    bool maximized = false;
  };
  std::optional<Windowed> windowed;

  bool minimized() const { return style & platform::ws::kMinimize; }
  bool maximized() const { return style & platform::ws::kMaximize; }
  bool topmost() const { return ex_style & platform::ws_ex::kTopmost; }
  bool click_through() const {
    return (ex_style & (platform::ws_ex::kTransparent | platform::ws_ex::kLayered)) ==
           (platform::ws_ex::kTransparent | platform::ws_ex::kLayered);
  }
};

// Who asks for the foreground: this process, or another sim process through the peer channel
// (which Windows lets a just-started process do).
enum class Requester { kLocal, kPeer };

class WindowModel {
 public:
  static constexpr int kInvisibleBorder = 7;
  static constexpr int kTaskbarHeight = 48;

  WindowModel(platform::Pid own_pid, platform::Pid shell_pid, std::string shell_exe = "explorer.exe");

  // ---- monitors
  void set_monitors(const std::vector<MonitorSpec>& specs);
  const std::vector<platform::DisplayMonitor>& monitors() const { return monitors_; }
  platform::Rect virtual_screen() const;
  platform::Hmonitor monitor_from_point(platform::Point p) const;
  platform::Hmonitor monitor_from_rect(const platform::Rect& r) const;
  platform::Hmonitor monitor_from_window(platform::Hwnd h) const;
  const platform::DisplayMonitor* monitor(platform::Hmonitor m) const;
  // The taskbar's app-bar state (platform::abs bits). Auto-hide tucks every taskbar under its
  // monitor's bottom edge and gives the monitor's whole rectangle as the work area.
  void set_app_bar_state(std::intptr_t state);
  std::intptr_t app_bar_state() const { return app_bar_state_; }
  bool taskbar_autohide() const { return app_bar_state_ & platform::abs::kAutohide; }
  // An app bar's strip at the top edge of the monitor it lies on, which the work area leaves out:
  // whether it changed anything (the same strip again does not), or nothing when `bar` is no
  // top-level window or the strip is not at the top of a monitor. A window's strip goes with it.
  std::optional<bool> reserve_top_strip(platform::Hwnd bar, const platform::Rect& strip);
  bool release_strip(platform::Hwnd bar);

  // ---- desktop chain (desktop_chain.cpp)
  // Rebuilds Progman and its children for `layout`. Our own windows inside the old chain become
  // top-level windows just above the desktop; returns them.
  std::vector<platform::Hwnd> set_layout(Layout layout);
  Layout layout() const { return layout_; }
  // 0x052C sent to `target`: false when it is not Progman (no answer).
  bool spawn_worker(platform::Hwnd target);
  // The window is one of the desktop's own or lies inside one.
  bool in_desktop_chain(platform::Hwnd h) const;
  platform::Hwnd progman() const { return progman_; }

  // ---- windows
  platform::Hwnd add_app(const WindowSpec& spec);
  // The shell's own windows; 0 when the parent or owner is not a window. Children get
  // params.rect relative to the parent.
  platform::Hwnd add_own(const platform::CreateWindowParams& params, std::string exe);
  // Destroys the window, its children and the windows it owns.
  bool destroy(platform::Hwnd h);

  Window* get(platform::Hwnd h);
  const Window* get(platform::Hwnd h) const;
  bool is_window(platform::Hwnd h) const;
  platform::Hwnd desktop_window() const { return desktop_; }
  platform::Pid own_pid() const { return own_pid_; }

  platform::Hwnd find(platform::Hwnd parent, platform::Hwnd after, const std::optional<std::string>& class_name,
                      const std::optional<std::string>& title) const;
  const std::vector<platform::Hwnd>& top_level() const { return top_; }
  std::vector<platform::Hwnd> descendants(platform::Hwnd h) const;  // depth first, top child first
  std::vector<platform::Hwnd> paint_order() const;                  // bottom first, parents before children
  platform::Hwnd window_from_point(platform::Point p) const;
  platform::Hwnd ancestor(platform::Hwnd h, platform::Ancestor kind) const;
  platform::Hwnd parent_of(platform::Hwnd h) const;  // GetParent
  bool visible(platform::Hwnd h) const;              // the window and all its parents
  std::optional<platform::Rect> frame_bounds(platform::Hwnd h) const;

  std::uint32_t get_long(platform::Hwnd h, platform::WindowLong which) const;
  std::uint32_t set_long(platform::Hwnd h, platform::WindowLong which, std::uint32_t value);
  bool set_alpha(platform::Hwnd h, std::uint8_t alpha);
  bool set_title(platform::Hwnd h, const std::string& title);

  // ---- placement
  platform::Hwnd set_parent(platform::Hwnd child, platform::Hwnd new_parent);
  bool set_window_pos(platform::Hwnd h, platform::Hwnd insert_after, int x, int y, int cx, int cy, std::uint32_t flags);
  bool show_window(platform::Hwnd h, platform::ShowCmd cmd, Requester who);

  // ---- foreground
  // False when refused (then `*refused` is set) or the handle is not a window.
  bool set_foreground(platform::Hwnd h, Requester who, bool* refused);
  platform::Hwnd foreground() const { return foreground_; }
  // With no foreground window, gives it to the top visible application window.
  void settle_foreground();
  void set_rule(ForegroundRule r) { rule_ = r; }
  ForegroundRule rule() const { return rule_; }
  // A click of the user at a point (left button down): the input belongs to the process whose
  // window is there.
  void note_click(platform::Point p);
  // Keyboard input this process made up (SendInput): the last input is ours.
  void note_own_input() { last_input_ours_ = true; }
  // The user clicks the bare desktop: the window holding the icons takes the foreground and
  // stays at the bottom.
  void focus_desktop(platform::Hwnd h) {
    foreground_ = h;
    last_input_ours_ = false;
  }

  // ---- what the user does (control API); false for a handle that is not a window
  bool user_activate(platform::Hwnd h);
  bool user_move(platform::Hwnd h, const platform::Rect& r);
  bool user_minimize(platform::Hwnd h);
  bool user_maximize(platform::Hwnd h);
  bool user_restore(platform::Hwnd h);
  // The application goes full screen (borderless over its whole monitor, at the top) or back.
  bool user_fullscreen(platform::Hwnd h, bool on);

 private:
  platform::Hwnd new_handle() { return (static_cast<platform::Hwnd>(own_pid_) << 32) | next_++; }
  platform::Hwnd insert(Window w, bool at_bottom);
  std::vector<platform::Hwnd>& siblings(const Window& w);
  void unlink(const Window& w);
  // Places a top-level window at `index` of top_, kept inside its band and above Progman.
  void insert_top_level(platform::Hwnd h, std::size_t index);
  void raise(platform::Hwnd h);
  void shift(platform::Hwnd h, int dx, int dy);
  void set_rect(Window& w, const platform::Rect& r);
  platform::Rect maximized_rect(const Window& w) const;
  void do_minimize(Window& w);
  void do_maximize(Window& w);
  void do_restore(Window& w, bool to_maximized);
  void do_fullscreen(Window& w, bool on);
  bool may_take_foreground(Requester who) const;
  void activate(platform::Hwnd h, Requester who);
  void force_foreground(platform::Hwnd h);
  void fix_foreground();
  void update_shell_frame();
  void build_chain();
  void clear_chain(std::vector<platform::Hwnd>* orphans);

  platform::Pid own_pid_;
  platform::Pid shell_pid_;
  std::string shell_exe_;
  std::uint64_t next_ = 0x100;
  platform::Hwnd desktop_ = 0;

  std::unordered_map<platform::Hwnd, Window> windows_;
  std::vector<platform::Hwnd> top_;  // top of the z-order first

  std::vector<platform::DisplayMonitor> monitors_;
  std::unordered_map<std::string, platform::Hmonitor> monitor_handles_;
  std::uint64_t next_monitor_ = 1;
  std::intptr_t app_bar_state_ = platform::abs::kAlwaysOnTop;
  std::unordered_map<platform::Hmonitor, platform::Hwnd> bars_;  // each monitor's taskbar
  std::unordered_map<platform::Hwnd, platform::Rect> top_strips_;  // other app bars, by window

  Layout layout_ = Layout::kNewer;
  platform::Hwnd progman_ = 0;
  bool worker_spawned_ = false;

  platform::Hwnd foreground_ = 0;
  ForegroundRule rule_ = ForegroundRule::kWindows;
  bool last_input_ours_ = false;
};

}  // namespace sim
