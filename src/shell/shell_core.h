// The part of the shell that does not depend on how pages are reached: windows as platform
// windows, the event loop, hooks, shared state, tray, dialogs and the shell's own page
// operations behind the permission table. The web shell and the test shell add a transport.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/platform.h"
#include "shell/dialog_queue.h"
#include "shell/shell.h"
#include "shell/tray_state.h"
#include "shell/window_registry.h"

namespace boost::asio {
class io_context;
}

namespace context {
struct PagePermissionTable;
struct AppContext;
}

namespace shell {

inline constexpr const char* kWindowClass = "Quillbeam.WebView";

struct ShellSetup {
  std::string identifier;    // application-data folder name
  std::string product_name;
  std::string version;
  std::vector<WindowOptions> declared_windows;  // created before the set-up hook runs
  std::shared_ptr<const context::PagePermissionTable> permissions;
  std::optional<platform::Image> icon;
  // The page-API scripts injected at the start of every page, in order: the shell's own page
  // object, then the plug-ins'.
  std::vector<std::string> page_api_scripts;
  // Plug-ins in registration order ("dialog", "updater").
  std::vector<std::string> plugins;
  // The context record the setup was made from, kept for the life of the shell.
  std::shared_ptr<const context::AppContext> context;
};

// Who made a page call.
struct Caller {
  std::string label;          // window label bound to the connection
  std::uint64_t connection = 0;
  bool local = true;          // the page was served by the shell itself
  std::string url;
};

class ShellCore : public Shell {
 public:
  ShellCore(ShellSetup setup, platform::Platform& platform);
  ~ShellCore() override;

  // Shell
  base::Status create_window(const WindowOptions& options) override;
  bool has_window(std::string_view label) override;
  std::uint64_t window_changes() override;
  bool wait_for_window(std::span<const std::string_view> labels, std::stop_token stop) override;
  std::vector<std::string> window_labels() override;
  base::Status show(std::string_view label) override;
  base::Status hide(std::string_view label) override;
  base::Status minimize(std::string_view label) override;
  base::Status unminimize(std::string_view label) override;
  base::Status set_focus(std::string_view label) override;
  base::Status set_size(std::string_view label, double width, double height) override;
  base::Status set_position(std::string_view label, int x, int y) override;
  base::Status set_ignore_cursor_events(std::string_view label, bool ignore) override;
  base::Status set_always_on_top(std::string_view label, bool on) override;
  base::Status destroy(std::string_view label) override;
  base::Result<platform::Hwnd> native_handle(std::string_view label) override;
  base::Result<bool> is_visible(std::string_view label) override;
  base::Result<platform::Rect> outer_rect(std::string_view label) override;
  base::Result<double> scale_factor(std::string_view label) override;
  void emit_all(std::string_view event, const Json& payload) override;
  void emit_to(std::string_view label, std::string_view event, const Json& payload) override;
  void emit_to_each(const std::vector<std::string>& labels, std::string_view event, const Json& payload) override;
  void post(std::function<void()> job) override;
  bool on_loop_thread() const override;
  void set_command_handler(CommandHandler handler) override;
  void set_window_event_hook(WindowEventHook hook) override;
  void set_setup_hook(SetupHook hook) override;
  void set_tray(TrayModel model) override;
  void set_tray_handler(TrayHandler handler) override;
  void message(std::string title, std::string text, MessageKind kind) override;
  void confirm(std::string title, std::string text, std::function<void(bool)> answer) override;
  void open_files(OpenDialog dialog,
                  std::function<void(std::optional<std::vector<std::filesystem::path>>)> answer) override;
  base::Result<std::filesystem::path> app_data_dir() override;
  std::string version() const override { return setup_.version; }
  std::optional<platform::Image> default_window_icon() const override { return setup_.icon; }
  void request_exit(int code) override;
  int run(RunEventHook on_run_event) override;

  // --- for transports and the desktop view ---
  // Judges and carries out one page call: at once on the loop thread, else posted there. The
  // reply may come later, from any thread.
  void handle_call(Caller caller, std::string name, Json args, Reply reply);
  std::vector<WindowInfo> windows();
  std::optional<std::string> label_of(platform::Hwnd hwnd);
  // Threads in wait_for_window; lets a test see a loop parked.
  int window_waiters() const { return windows_.waiting(); }
  std::vector<PendingDialog> pending_dialogs();
  // Answers a dialog: a bool for confirm, null or a list of paths for open, anything for message.
  base::Status answer_dialog(std::uint64_t id, const Json& answer);
  TrayModel tray();
  // Grows each time the tray's icon changes, so the desktop view fetches the pixels only then.
  std::uint64_t tray_icon_revision();
  void tray_event(const TrayEvent& event);
  // Native window events, reported by whatever watches the platform's windows.
  void window_close_requested(const std::string& label);
  void window_focus_changed(const std::string& label, bool focused);
  void window_resized(const std::string& label, int width, int height);
  const ShellSetup& setup() const { return setup_; }
  platform::Platform& platform() { return platform_; }
  // Runs queued loop jobs without blocking; for tests that drive the loop by hand.
  std::size_t run_pending();

 protected:
  // Transport: deliver an event to one window's pages, or to all when label is empty.
  virtual void deliver(std::string_view label, std::string_view event, const Json& payload) = 0;
  // Transport: one event to the pages of each of `labels`; a transport that writes events out
  // writes it once.
  virtual void deliver_each(const std::vector<std::string>& labels, std::string_view event, const Json& payload) {
    for (const auto& label : labels) deliver(label, event, payload);
  }
  // Transport: a page starts or stops listening to an event.
  virtual void listen(const Caller& caller, const std::string& event, bool on) = 0;
  // Transport: something the desktop view draws changed.
  virtual void view_changed() {}
  // Transport: the page asked to drag its window with the pointer.
  virtual void begin_drag(const std::string& label) { (void)label; }
  // Transport: a window was destroyed; drop its connections.
  virtual void window_gone(const std::string& label) { (void)label; }
  // For transports: a page's connection ended, so nobody waits for its dialogs any more.
  void page_closed(std::uint64_t connection);

  // The event loop itself, for transports that do their I/O on the loop thread.
  boost::asio::io_context& loop_context();
  // Runs `job` now when called on the loop thread, else posts it there.
  void on_loop(std::function<void()> job);

  // Creates the declared windows and runs the set-up hook, on the calling (loop) thread.
  base::Status start_up();

  void manage_any(std::type_index type, std::shared_ptr<void> value) override;
  std::shared_ptr<void> state_any(std::type_index type) override;

 private:
  struct LoopCall;
  // Runs `work` on the loop thread and waits for its result: at once when called there, else
  // posted; fails without running it once the loop is ending.
  base::Status on_loop_and_wait(std::function<base::Status()> work);
  void fail_loop_calls();
  base::Status make_window(const WindowOptions& options);
  base::Status destroy_window(const std::string& label);
  base::Result<platform::Hwnd> hwnd_of(std::string_view label);
  base::Status show_cmd(std::string_view label, platform::ShowCmd cmd, bool only_if_minimized = false);
  // Checks a page call against the permission table and hands it to its operation or the
  // command handler; on the loop thread.
  void judge_call(const Caller& caller, const std::string& name, Json args, Reply reply);
  void plugin_call(const Caller& caller, const std::string& name, const Json& args, Reply reply);
  // `name` is the whole operation name the page called, as argument errors name it.
  base::Result<Json> event_op(const Caller& caller, const std::string& name, const std::string& op, const Json& args);
  base::Result<Json> window_op(const Caller& caller, const std::string& name, const std::string& op, const Json& args);
  base::Result<Json> path_op(const std::string& name, const std::string& op, const Json& args);
  base::Result<Json> app_op(const std::string& op);
  void dialog_op(const Caller& caller, const std::string& name, const std::string& op, const Json& args, Reply reply);
  base::Result<PendingDialog> message_dialog(const std::string& name, const Json& args);
  base::Result<PendingDialog> open_dialog(const std::string& name, const Json& args);
  std::uint64_t add_dialog(PendingDialog d, DialogQueue::Answer on_answer);
  void fire_window_event(const std::string& label, WindowEvent& ev);
  void toggle_maximize(const std::string& label);
  platform::DisplayMonitor monitor_for(platform::Hwnd hwnd);
  Json monitor_json(const platform::DisplayMonitor& m);
  void finish_exit(int code);
  bool exiting();

  ShellSetup setup_;
  platform::Platform& platform_;
  // The event loop and the guard that keeps it running while it has no work.
  struct Loop;
  std::unique_ptr<Loop> loop_;
  std::atomic<std::thread::id> loop_thread_{};

  WindowRegistry windows_;
  DialogQueue dialogs_;
  TrayState tray_;

  std::mutex mu_;
  std::set<std::shared_ptr<LoopCall>> loop_calls_;
  std::map<std::type_index, std::shared_ptr<void>> states_;

  CommandHandler command_handler_;
  WindowEventHook window_event_hook_;
  SetupHook setup_hook_;
  RunEventHook run_event_hook_;
  int exit_code_ = 0;
  bool exiting_ = false;  // under mu_
};

}  // namespace shell
