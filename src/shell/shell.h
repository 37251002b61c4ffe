// The application shell as the core sees it: windows found by label, events to pages, the
// event-loop thread, the command hook, shared state, the tray and native dialogs.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/devices.h"
#include "platform/types.h"

namespace shell {

using base::Json;

struct WindowOptions {
  std::string label;
  std::string page = "index.html";  // page-store path the window opens
  std::string title;
  double width = 800;   // logical pixels
  double height = 600;
  std::optional<double> min_width;  // the window is never sized below these
  std::optional<double> min_height;
  std::optional<double> x;  // logical; without x and y the window is centred when `center` is set
  std::optional<double> y;
  bool center = false;
  bool transparent = false;
  bool decorations = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool shadow = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool focused = true;
  bool focusable = true;
};

struct WindowEvent {
  enum class Kind { kCloseRequested, kFocused, kFocusLost, kResized, kMoved, kDestroyed };
  Kind kind;
  int width = 0;  // kResized: physical pixels
  int height = 0;
  // kCloseRequested: set by the hook to keep the window.
  bool prevent_close = false;
};

struct RunEvent {
  enum class Kind { kReady, kExitRequested, kExit };
  Kind kind;
  int code = 0;
  bool prevent_exit = false;  // kExitRequested: set by the callback to keep running
};

// One page call. Exactly one of resolve/reject takes effect; a reply dropped without either
// rejects the page's promise so it never waits for ever. Safe to use from any thread.
class Reply {
 public:
  using Sink = std::function<void(bool ok, Json value_or_error)>;
  explicit Reply(Sink sink);
  Reply(Reply&&) noexcept;
  Reply& operator=(Reply&&) noexcept;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply();

  void resolve(Json value);
  void reject(std::string error);
  void finish(base::Result<Json> result);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct Invocation {
  std::string command;
  Json args;
  std::string label;  // the calling window, as the shell knows it
};

// Returns false for a command it does not know, leaving the reply to the shell's not-found answer.
using CommandHandler = std::function<bool(Invocation& call, Reply& reply)>;
using WindowEventHook = std::function<void(const std::string& label, WindowEvent& event)>;
using SetupHook = std::function<base::Status()>;
using RunEventHook = std::function<void(RunEvent& event)>;

struct TrayMenuItem {
  std::string id;
  std::string text;
  bool separator = false;
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
};

struct TrayModel {
  platform::Image icon;
  std::string tooltip;
  std::vector<TrayMenuItem> items;
};

struct TrayEvent {
  enum class Kind { kClick, kDoubleClick, kRightClick, kMenuItem };
  Kind kind;
  std::string item_id;  // kMenuItem
};
using TrayHandler = std::function<void(const TrayEvent&)>;

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots: {"mp4", "webm"}
};

struct OpenDialog {
  std::string title;
  std::vector<FileFilter> filters;
  bool multiple = false;
  bool directory = false;  // pick a folder instead of files
  std::optional<std::string> owner_label;
};

enum class MessageKind { kInfo, kWarning, kError };

// The shell's own errors that reach pages, in the person's language. The layer that keeps the
// language registers it (manage<ShellTexts>); until then they are in English.
struct ShellTexts {
  std::function<std::string(std::string_view label)> window_not_created;
  // A page asked to change the window `label`, which is not its own.
  std::function<std::string(std::string_view label)> not_own_window;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // --- windows, all found by label ---
  // Windows are made and destroyed on the event-loop thread; a call from another thread waits
  // for the loop. A label names one live window: a second create of it fails.
  virtual base::Status create_window(const WindowOptions& options) = 0;
  virtual bool has_window(std::string_view label) = 0;
  // A count that moves each time a window is made or destroyed, after the change: a loop that
  // asks for a window's handle on every beat keeps it while the count stands.
  virtual std::uint64_t window_changes() = 0;
  // Waits until a window with one of `labels` exists; false when `stop` came first.
  virtual bool wait_for_window(std::span<const std::string_view> labels, std::stop_token stop) = 0;
  virtual std::vector<std::string> window_labels() = 0;
  virtual base::Status show(std::string_view label) = 0;
  virtual base::Status hide(std::string_view label) = 0;
  virtual base::Status minimize(std::string_view label) = 0;
  virtual base::Status unminimize(std::string_view label) = 0;
  virtual base::Status set_focus(std::string_view label) = 0;
  virtual base::Status set_size(std::string_view label, double width, double height) = 0;  // logical
  virtual base::Status set_position(std::string_view label, int x, int y) = 0;              // physical
  virtual base::Status set_ignore_cursor_events(std::string_view label, bool ignore) = 0;
  virtual base::Status set_always_on_top(std::string_view label, bool on) = 0;
  virtual base::Status destroy(std::string_view label) = 0;
  virtual base::Result<platform::Hwnd> native_handle(std::string_view label) = 0;
  virtual base::Result<bool> is_visible(std::string_view label) = 0;
  virtual base::Result<platform::Rect> outer_rect(std::string_view label) = 0;  // physical
  virtual base::Result<double> scale_factor(std::string_view label) = 0;

  // --- events; nothing is queued for a page that does not listen yet ---
  virtual void emit_all(std::string_view event, const Json& payload) = 0;
  virtual void emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;
  // The same event to each of `labels`, written once for all of them.
  virtual void emit_to_each(const std::vector<std::string>& labels, std::string_view event, const Json& payload) = 0;

  // --- the event-loop thread ---
  virtual void post(std::function<void()> job) = 0;
  virtual bool on_loop_thread() const = 0;

  // --- hooks, registered before run() ---
  virtual void set_command_handler(CommandHandler handler) = 0;
  virtual void set_window_event_hook(WindowEventHook hook) = 0;
  virtual void set_setup_hook(SetupHook hook) = 0;

  // --- shared state, one value per type, owned by the shell ---
  template <class T>
  void manage(std::shared_ptr<T> value) {
    manage_any(typeid(T), std::static_pointer_cast<void>(std::move(value)));
  }
  template <class T>
  std::shared_ptr<T> state() {
    return std::static_pointer_cast<T>(state_any(typeid(T)));
  }

  // --- tray ---
  virtual void set_tray(TrayModel model) = 0;
  virtual void set_tray_handler(TrayHandler handler) = 0;

  // --- native dialogs; answers arrive later on the event-loop thread ---
  virtual void message(std::string title, std::string text, MessageKind kind) = 0;
  virtual void confirm(std::string title, std::string text, std::function<void(bool)> answer) = 0;
  virtual void open_files(OpenDialog dialog, std::function<void(std::optional<std::vector<std::filesystem::path>>)> answer) = 0;

  // --- application ---
  // The user's roaming application-data folder joined with the application identifier.
  virtual base::Result<std::filesystem::path> app_data_dir() = 0;
  virtual std::string version() const = 0;
  // The context's default window icon, which the tray uses; nothing when it could not be loaded.
  virtual std::optional<platform::Image> default_window_icon() const = 0;
  // Asks the loop to end with `code`; the run-event callback may prevent it.
  virtual void request_exit(int code) = 0;
  // Creates the declared windows, calls the set-up hook and runs the loop until exit.
  virtual int run(RunEventHook on_run_event) = 0;

 protected:
  virtual void manage_any(std::type_index type, std::shared_ptr<void> value) = 0;
  virtual std::shared_ptr<void> state_any(std::type_index type) = 0;
};

}  // namespace shell
