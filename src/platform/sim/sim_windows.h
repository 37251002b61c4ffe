// The Windows, Monitors, Input and HotKeys areas over the shared model. Handles of other sim
// processes (another pid in the upper 32 bits) are forwarded to them for the calls a second copy
// of the program makes on the first one's window.
#pragma once

#include "platform/sim/core.h"
#include "platform/sim/peers.h"
#include "platform/windows.h"

namespace sim {

// Keeps no window state of its own. Queries on existence, text, visibility and the minimised
// state, and the calls to show a window or bring it to the front, reach foreign windows through a
// peer. Calls outside that group use the local model, apart from find_window, which can ask peers
// itself.
class SimWindows final : public platform::Windows {
 public:
  // Both objects are held by reference and must outlive this one.
  SimWindows(Core& core, PeerDirectory& peers) : core_(core), peers_(peers) {}

  platform::Hwnd create_window(const platform::CreateWindowParams& params) override;
  bool destroy_window(platform::Hwnd h) override;
  // The result may belong to another process, in which case only the forwarded calls can act on
  // it. 0 means that neither this process nor a peer had a match.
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
  std::string get_class_name(platform::Hwnd h) override;
  std::string get_window_text(platform::Hwnd h) override;
  bool set_window_text(platform::Hwnd h, const std::string& text) override;
  platform::Pid get_window_process_id(platform::Hwnd h) override;
  std::optional<std::string> get_window_app_id(platform::Hwnd h) override;
  std::optional<platform::Rect> get_window_rect(platform::Hwnd h) override;
  std::optional<platform::Rect> get_frame_bounds(platform::Hwnd h) override;
  std::uint32_t get_window_long(platform::Hwnd h, platform::WindowLong which) override;
  // Returns the previous value, so 0 does not prove a failure.
  std::uint32_t set_window_long(platform::Hwnd h, platform::WindowLong which, std::uint32_t value) override;
  bool is_window_visible(platform::Hwnd h) override;
  bool is_iconic(platform::Hwnd h) override;
  bool is_zoomed(platform::Hwnd h) override;
  bool is_cloaked(platform::Hwnd h) override;
  bool set_layered_alpha(platform::Hwnd h, std::uint8_t alpha) override;
  std::optional<std::uint8_t> get_layered_alpha(platform::Hwnd h) override;
  std::uintptr_t get_prop(platform::Hwnd h, const std::string& name) override;
  // Fails for an unknown window, a zero target or a window that already has one. revoke_drag_drop
  // must come before a new target can be set.
  bool register_drag_drop(platform::Hwnd h, std::uintptr_t target) override;
  bool revoke_drag_drop(platform::Hwnd h) override;
  platform::Hwnd set_parent(platform::Hwnd child, platform::Hwnd new_parent) override;
  bool set_window_pos(platform::Hwnd h, platform::Hwnd insert_after, int x, int y, int cx, int cy,
                      std::uint32_t flags) override;
  // Returns the earlier state reported by the model; a false result is no proof that the call
  // failed.
  bool show_window(platform::Hwnd h, platform::ShowCmd cmd) override;
  // Also true when the window's root is already in front. False covers an unknown window, a
  // refusal and a peer that did not answer.
  bool set_foreground_window(platform::Hwnd h) override;
  platform::Hwnd get_foreground_window() override;
  // Every change of the sim's model is counted, the cursor's too.
  std::uint64_t desktop_generation() override { return core_.notifier.version(); }
  std::optional<std::intptr_t> send_message_timeout(platform::Hwnd h, std::uint32_t msg, std::uintptr_t wparam,
                                                    std::intptr_t lparam, std::uint32_t flags,
                                                    std::uint32_t timeout_ms) override;
  bool post_message(platform::Hwnd h, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override;
  // Journalled as "setting_change" with the area.
  void broadcast_setting_change(const std::string& area, std::uint32_t timeout_ms) override;

  // The same calls as another sim process asks them (peer channel).
  base::Json answer_peer(const base::Json& request);

 private:
  // A null handle is not foreign, so it goes to the local lookup instead of to process 0. With
  // own_pid 7, handle 0x0000000700000001 is local and 0x0000000800000001 is foreign.
  bool foreign(platform::Hwnd h) const { return h && (h >> 32) != core_.own_pid; }
  // Takes the request by value because it adds the handle to it before sending.
  base::Result<base::Json> forward(platform::Hwnd h, base::Json request);
  // The local halves of show_window and set_foreground_window. They expect a handle that has
  // passed the foreign() test, and they take core_.mu themselves, so the caller must not hold it.
  bool show_local(platform::Hwnd h, platform::ShowCmd cmd, Requester who);
  bool foreground_local(platform::Hwnd h, Requester who);
  // A message to a window of this process; nullopt when it is not a window.
  std::optional<std::intptr_t> deliver(platform::Hwnd h, std::uint32_t msg, std::uintptr_t wparam,
                                       std::intptr_t lparam, const char* how);

  Core& core_;
  PeerDirectory& peers_;
};

// Reads the monitors from the same model as the windows, under the same lock, so each answer is
// consistent in itself. Two calls in a row may see different states.
class SimMonitors final : public platform::Monitors {
 public:
  explicit SimMonitors(Core& core) : core_(core) {}
  std::vector<platform::DisplayMonitor> enum_display_monitors() override;
  platform::Hmonitor monitor_from_window(platform::Hwnd h) override;
  platform::Hmonitor monitor_from_point(platform::Point p) override;

 private:
  Core& core_;
};

// Cursor and pressed keys live in the core, not here, so several instances over one core would
// share them. What send_input inserts is what the two queries report.
class SimInput final : public platform::Input {
 public:
  explicit SimInput(Core& core) : core_(core) {}
  platform::Point get_cursor_pos() override;
  bool is_key_down(int vk) override;
  int send_input(const std::vector<platform::InputEvent>& events) override;

 private:
  Core& core_;
};

// Registrations and the queue of pressed ids belong to the core. One thread may block in
// wait_hot_key while others register or unregister, since waiting gives up the lock.
class SimHotKeys final : public platform::HotKeys {
 public:
  explicit SimHotKeys(Core& core) : core_(core) {}
  bool register_hot_key(int id, std::uint32_t modifiers, int vk) override;
  bool unregister_hot_key(int id) override;
  // Blocks until an id is queued or a stop is requested, and takes the oldest id, one for each
  // call.
  std::optional<int> wait_hot_key(std::stop_token stop) override;

 private:
  Core& core_;
};

}  // namespace sim
