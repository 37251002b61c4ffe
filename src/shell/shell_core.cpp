#include "shell/shell_core.h"

#include <boost/asio/post.hpp>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>

#include "base/thread.h"
#include "context/permissions.h"

namespace shell {
namespace fs = std::filesystem;
using platform::Hwnd;

namespace {

// The answer of a dialog nobody answered: false for a confirm, no paths for an open dialog.
const Json kCancelled = nullptr;
constexpr const char* kClosing = "the shell is closing";

base::Error no_window(std::string_view label) { return base::err("no window labelled " + std::string(label)); }

std::uint32_t style_for(const WindowOptions& o) {
  using namespace platform;
  std::uint32_t s = o.decorations ? ws::kOverlappedWindow : (ws::kPopup | ws::kSysMenu);
  if (!o.resizable) s &= ~(ws::kThickFrame | ws::kMaximizeBox);
  else if (!o.decorations) s |= ws::kThickFrame;
  if (!o.maximizable) s &= ~ws::kMaximizeBox;
  if (o.minimizable) s |= ws::kMinimizeBox;
  else s &= ~ws::kMinimizeBox;
  return s | ws::kClipChildren;
}

std::uint32_t ex_style_for(const WindowOptions& o) {
  using namespace platform;
  std::uint32_t s = 0;
  if (o.always_on_top) s |= ws_ex::kTopmost;
  if (o.skip_taskbar) s |= ws_ex::kToolWindow;
  else s |= ws_ex::kAppWindow;
  if (o.transparent) s |= ws_ex::kNoRedirectionBitmap;
  if (!o.focusable) s |= ws_ex::kNoActivate;
  return s;
}

}  // namespace

ShellCore::ShellCore(ShellSetup setup, platform::Platform& platform)
    : setup_(std::move(setup)), platform_(platform), work_(boost::asio::make_work_guard(loop_)) {}

ShellCore::~ShellCore() = default;

// ------------------------------------------------------------------ windows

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

base::Status ShellCore::create_window(const WindowOptions& o) {
  return on_loop_and_wait([this, o] { return make_window(o); });
}

base::Status ShellCore::make_window(const WindowOptions& o) {
  if (o.label.empty()) return base::err("a window needs a label");
  {
    std::lock_guard lock(mu_);
    if (windows_.count(o.label) || reserved_.count(o.label))
      return base::err("a window labelled " + o.label + " already exists");
    reserved_.insert(o.label);
  }
  const auto mon = monitor_for(0);
  const double scale = mon.scale > 0 ? mon.scale : 1.0;
  const int w = static_cast<int>(std::lround(o.width * scale));
  const int h = static_cast<int>(std::lround(o.height * scale));
  int x = mon.rect.left, y = mon.rect.top;
  if (o.x && o.y) {
    x = static_cast<int>(std::lround(*o.x * scale));
    y = static_cast<int>(std::lround(*o.y * scale));
  } else if (o.center) {
    x = mon.rect.left + (mon.rect.width() - w) / 2;
    y = mon.rect.top + (mon.rect.height() - h) / 2;
  }
  platform::CreateWindowParams params{kWindowClass, o.title, style_for(o), ex_style_for(o), {x, y, x + w, y + h}, 0, 0};
  const Hwnd hwnd = platform_.windows().create_window(params);
  {
    std::lock_guard lock(mu_);
    reserved_.erase(o.label);
    if (hwnd) windows_[o.label] = WindowInfo{o.label, hwnd, o.page, o};
  }
  if (!hwnd) return base::err("the window " + o.label + " could not be created");
  if (o.visible) {
    platform_.windows().show_window(hwnd, o.focused ? platform::ShowCmd::kShow : platform::ShowCmd::kShowNa);
    if (o.focused && o.focusable) platform_.windows().set_foreground_window(hwnd);
  }
  view_changed();
  return {};
}

bool ShellCore::has_window(std::string_view label) {
  std::lock_guard lock(mu_);
  return windows_.find(label) != windows_.end();
}

std::vector<std::string> ShellCore::window_labels() {
  std::lock_guard lock(mu_);
  std::vector<std::string> out;
  for (const auto& [label, _] : windows_) out.push_back(label);
  return out;
}

std::vector<WindowInfo> ShellCore::windows() {
  std::lock_guard lock(mu_);
  std::vector<WindowInfo> out;
  for (const auto& [_, w] : windows_) out.push_back(w);
  return out;
}

std::optional<std::string> ShellCore::label_of(Hwnd hwnd) {
  std::lock_guard lock(mu_);
  for (const auto& [label, w] : windows_)
    if (w.hwnd == hwnd) return label;
  return std::nullopt;
}

base::Result<Hwnd> ShellCore::hwnd_of(std::string_view label) {
  std::lock_guard lock(mu_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return no_window(label);
  return it->second.hwnd;
}

base::Result<Hwnd> ShellCore::native_handle(std::string_view label) { return hwnd_of(label); }

base::Status ShellCore::show_cmd(std::string_view label, platform::ShowCmd cmd, bool only_if_minimized) {
  auto h = hwnd_of(label);
  if (!h) return base::err(h.error());
  if (!only_if_minimized || platform_.windows().is_iconic(*h)) platform_.windows().show_window(*h, cmd);
  view_changed();
  return {};
}

base::Status ShellCore::show(std::string_view label) { return show_cmd(label, platform::ShowCmd::kShow); }
base::Status ShellCore::hide(std::string_view label) { return show_cmd(label, platform::ShowCmd::kHide); }
base::Status ShellCore::minimize(std::string_view label) { return show_cmd(label, platform::ShowCmd::kMinimize); }
base::Status ShellCore::unminimize(std::string_view label) { return show_cmd(label, platform::ShowCmd::kRestore, true); }

base::Status ShellCore::set_focus(std::string_view label) {
  auto h = hwnd_of(label);
  if (!h) return base::err(h.error());
  if (!platform_.windows().set_foreground_window(*h)) return base::err("the system refused to focus " + std::string(label));
  view_changed();
  return {};
}

base::Status ShellCore::set_size(std::string_view label, double width, double height) {
  auto h = hwnd_of(label);
  if (!h) return base::err(h.error());
  {
    std::lock_guard lock(mu_);
    if (auto it = windows_.find(label); it != windows_.end()) {
      width = std::max(width, it->second.options.min_width.value_or(0));
      height = std::max(height, it->second.options.min_height.value_or(0));
    }
  }
  const double scale = monitor_for(*h).scale;
  const int w = static_cast<int>(std::lround(width * scale));
  const int hh = static_cast<int>(std::lround(height * scale));
  if (!platform_.windows().set_window_pos(*h, 0, 0, 0, w, hh,
                                          platform::swp::kNoMove | platform::swp::kNoZOrder | platform::swp::kNoActivate))
    return base::err("the window " + std::string(label) + " could not be resized");
  view_changed();
  return {};
}

base::Status ShellCore::set_position(std::string_view label, int x, int y) {
  auto h = hwnd_of(label);
  if (!h) return base::err(h.error());
  if (!platform_.windows().set_window_pos(*h, 0, x, y, 0, 0,
                                          platform::swp::kNoSize | platform::swp::kNoZOrder | platform::swp::kNoActivate))
    return base::err("the window " + std::string(label) + " could not be moved");
  view_changed();
  return {};
}

base::Status ShellCore::set_ignore_cursor_events(std::string_view label, bool ignore) {
  auto h = hwnd_of(label);
  if (!h) return base::err(h.error());
  using namespace platform;
  const auto ex = platform_.windows().get_window_long(*h, WindowLong::kExStyle);
  const auto want = ignore ? (ex | ws_ex::kTransparent | ws_ex::kLayered) : (ex & ~ws_ex::kTransparent);
  if (want != ex) platform_.windows().set_window_long(*h, WindowLong::kExStyle, want);
  view_changed();
  return {};
}

base::Status ShellCore::set_always_on_top(std::string_view label, bool on) {
  auto h = hwnd_of(label);
  if (!h) return base::err(h.error());
  using namespace platform;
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
  Hwnd h = 0;
  {
    std::lock_guard lock(mu_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return no_window(label);
    h = it->second.hwnd;
    windows_.erase(it);
  }
  platform_.windows().destroy_window(h);
  window_gone(label);
  WindowEvent ev{WindowEvent::Kind::kDestroyed};
  fire_window_event(label, ev);
  view_changed();
  return {};
}

base::Result<bool> ShellCore::is_visible(std::string_view label) {
  auto h = hwnd_of(label);
  if (!h) return base::err(h.error());
  return platform_.windows().is_window_visible(*h);
}

base::Result<platform::Rect> ShellCore::outer_rect(std::string_view label) {
  auto h = hwnd_of(label);
  if (!h) return base::err(h.error());
  auto r = platform_.windows().get_window_rect(*h);
  if (!r) return base::err("the window " + std::string(label) + " has no rectangle");
  return *r;
}

base::Result<double> ShellCore::scale_factor(std::string_view label) {
  auto h = hwnd_of(label);
  if (!h) return base::err(h.error());
  return monitor_for(*h).scale;
}

void ShellCore::toggle_maximize(const std::string& label) {
  auto h = hwnd_of(label);
  if (!h) return;
  const bool zoomed = platform_.windows().is_zoomed(*h);
  platform_.windows().show_window(*h, zoomed ? platform::ShowCmd::kRestore : platform::ShowCmd::kMaximize);
  auto r = platform_.windows().get_window_rect(*h);
  view_changed();
  if (r) window_resized(label, r->width(), r->height());
}

void ShellCore::fire_window_event(const std::string& label, WindowEvent& ev) {
  if (window_event_hook_) window_event_hook_(label, ev);
}

void ShellCore::window_close_requested(const std::string& label) {
  post([this, label] {
    if (!has_window(label)) return;
    WindowEvent ev{WindowEvent::Kind::kCloseRequested};
    fire_window_event(label, ev);
    if (!ev.prevent_close) (void)destroy(label);
  });
}

void ShellCore::window_focus_changed(const std::string& label, bool focused) {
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

// ------------------------------------------------------------------ events, loop, hooks

void ShellCore::emit_all(std::string_view event, const Json& payload) { deliver("", event, payload); }

void ShellCore::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  if (label.empty()) return;
  deliver(label, event, payload);
}

void ShellCore::post(std::function<void()> job) {
  boost::asio::post(loop_, [job = std::move(job)] { base::run_guarded("event-loop job", job); });
}

void ShellCore::on_loop(std::function<void()> job) {
  if (on_loop_thread())
    job();
  else
    post(std::move(job));
}

// One call waiting for the loop thread.
struct ShellCore::LoopCall {
  std::mutex mu;
  std::condition_variable done;
  std::optional<base::Status> result;

  void finish(base::Status st) {
    std::lock_guard lock(mu);
    if (result) return;
    result = std::move(st);
    done.notify_all();
  }
  base::Status wait() {
    std::unique_lock lock(mu);
    done.wait(lock, [this] { return result.has_value(); });
    return *result;
  }
};

base::Status ShellCore::on_loop_and_wait(std::function<base::Status()> work) {
  // Before the loop has a thread (start-up, tests that drive the shell by hand) the caller's
  // thread is the only one.
  if (on_loop_thread() || loop_thread_.load() == std::thread::id{}) return work();
  auto call = std::make_shared<LoopCall>();
  {
    std::lock_guard lock(mu_);
    if (exiting_) return base::err(kClosing);
    loop_calls_.insert(call);
  }
  post([this, call, work = std::move(work)] {
    call->finish(work());
    std::lock_guard lock(mu_);
    loop_calls_.erase(call);
  });
  return call->wait();
}

void ShellCore::fail_loop_calls() {
  std::set<std::shared_ptr<LoopCall>> left;
  {
    std::lock_guard lock(mu_);
    left.swap(loop_calls_);
  }
  for (const auto& call : left) call->finish(base::err(kClosing));
}

bool ShellCore::exiting() {
  std::lock_guard lock(mu_);
  return exiting_;
}

bool ShellCore::on_loop_thread() const { return loop_thread_.load() == std::this_thread::get_id(); }

void ShellCore::set_command_handler(CommandHandler handler) { command_handler_ = std::move(handler); }
void ShellCore::set_window_event_hook(WindowEventHook hook) { window_event_hook_ = std::move(hook); }
void ShellCore::set_setup_hook(SetupHook hook) { setup_hook_ = std::move(hook); }

void ShellCore::manage_any(std::type_index type, std::shared_ptr<void> value) {
  std::lock_guard lock(mu_);
  states_.emplace(type, std::move(value));  // the first value of a type stays
}

std::shared_ptr<void> ShellCore::state_any(std::type_index type) {
  std::lock_guard lock(mu_);
  auto it = states_.find(type);
  return it == states_.end() ? nullptr : it->second;
}

std::size_t ShellCore::run_pending() {
  loop_thread_ = std::this_thread::get_id();
  std::size_t n = loop_.poll();
  if (loop_.stopped() && !exiting()) loop_.restart();
  return n;
}

base::Status ShellCore::start_up() {
  loop_thread_ = std::this_thread::get_id();
  for (const auto& w : setup_.declared_windows)
    if (auto st = create_window(w); !st) return base::err("error al iniciar Quillbeam: " + st.error());
  if (setup_hook_)
    if (auto st = setup_hook_(); !st) return st;
  return {};
}

int ShellCore::run(RunEventHook on_run_event) {
  run_event_hook_ = std::move(on_run_event);
  if (auto st = start_up(); !st) {
    base::report_crash(st.error());
    return 101;
  }
  if (run_event_hook_) {
    RunEvent ready{RunEvent::Kind::kReady};
    run_event_hook_(ready);
  }
  loop_.run();
  return exit_code_;
}

void ShellCore::request_exit(int code) {
  post([this, code] {
    if (exiting()) return;
    RunEvent ev{RunEvent::Kind::kExitRequested, code};
    if (run_event_hook_) run_event_hook_(ev);
    if (ev.prevent_exit) return;
    finish_exit(code);
  });
}

void ShellCore::finish_exit(int code) {
  {
    std::lock_guard lock(mu_);
    exiting_ = true;
  }
  exit_code_ = code;
  // A task waiting for the user must not keep the process alive.
  cancel_dialogs();
  RunEvent ev{RunEvent::Kind::kExit, code};
  if (run_event_hook_) run_event_hook_(ev);
  for (const auto& label : window_labels()) (void)destroy(label);
  work_.reset();
  loop_.stop();
  // Their jobs will never run now.
  fail_loop_calls();
}

base::Result<fs::path> ShellCore::app_data_dir() {
  auto roaming = platform_.files().known_folder(platform::KnownFolder::kRoamingAppData);
  if (!roaming) return base::err(roaming.error());
  return *roaming / setup_.identifier;
}

// ------------------------------------------------------------------ tray

void ShellCore::set_tray(TrayModel model) {
  {
    std::lock_guard lock(mu_);
    const auto& old = tray_.icon;
    if (old.width != model.icon.width || old.height != model.icon.height || old.rgba != model.icon.rgba)
      ++tray_icon_revision_;
    tray_ = std::move(model);
  }
  view_changed();
}

void ShellCore::set_tray_handler(TrayHandler handler) {
  std::lock_guard lock(mu_);
  tray_handler_ = std::move(handler);
}

TrayModel ShellCore::tray() {
  std::lock_guard lock(mu_);
  return tray_;
}

std::uint64_t ShellCore::tray_icon_revision() {
  std::lock_guard lock(mu_);
  return tray_icon_revision_;
}

void ShellCore::tray_event(const TrayEvent& event) {
  post([this, event] {
    TrayHandler h;
    {
      std::lock_guard lock(mu_);
      h = tray_handler_;
    }
    if (h) h(event);
  });
}

// ------------------------------------------------------------------ dialogs

std::uint64_t ShellCore::add_dialog(PendingDialog d, std::function<void(const Json&)> on_answer) {
  std::uint64_t id;
  {
    std::lock_guard lock(mu_);
    if (!exiting_) {
      id = next_dialog_++;
      d.id = id;
      dialogs_[id] = DialogEntry{std::move(d), std::move(on_answer)};
    } else {
      id = 0;
    }
  }
  // Nobody can answer once the loop is ending: cancelled at once, here, since the loop no longer
  // runs posted answers.
  if (id == 0) {
    if (on_answer) on_answer(kCancelled);
    return 0;
  }
  view_changed();
  return id;
}

void ShellCore::cancel_dialogs() {
  std::map<std::uint64_t, DialogEntry> open;
  {
    std::lock_guard lock(mu_);
    open.swap(dialogs_);
  }
  for (auto& [_, e] : open)
    if (e.on_answer) e.on_answer(kCancelled);
  if (!open.empty()) view_changed();
}

void ShellCore::message(std::string title, std::string text, MessageKind kind) {
  PendingDialog d;
  d.kind = PendingDialog::Kind::kMessage;
  d.title = std::move(title);
  d.text = std::move(text);
  d.level = kind;
  add_dialog(std::move(d), nullptr);
}

void ShellCore::confirm(std::string title, std::string text, std::function<void(bool)> answer) {
  PendingDialog d;
  d.kind = PendingDialog::Kind::kConfirm;
  d.title = std::move(title);
  d.text = std::move(text);
  add_dialog(std::move(d), [answer = std::move(answer)](const Json& a) {
    if (answer) answer(a.is_boolean() && a.get<bool>());
  });
}

void ShellCore::open_files(OpenDialog dialog,
                           std::function<void(std::optional<std::vector<fs::path>>)> answer) {
  PendingDialog d;
  d.kind = PendingDialog::Kind::kOpen;
  d.title = dialog.title;
  d.open = std::move(dialog);
  add_dialog(std::move(d), [answer = std::move(answer)](const Json& a) {
    if (!answer) return;
    if (!a.is_array()) return answer(std::nullopt);
    std::vector<fs::path> paths;
    for (const auto& p : a)
      if (p.is_string()) paths.emplace_back(p.get<std::string>());
    answer(std::move(paths));
  });
}

std::vector<PendingDialog> ShellCore::pending_dialogs() {
  std::lock_guard lock(mu_);
  std::vector<PendingDialog> out;
  for (const auto& [_, e] : dialogs_) out.push_back(e.dialog);
  return out;
}

base::Status ShellCore::answer_dialog(std::uint64_t id, const Json& answer) {
  std::function<void(const Json&)> cb;
  {
    std::lock_guard lock(mu_);
    auto it = dialogs_.find(id);
    if (it == dialogs_.end()) return base::err("no open dialog " + std::to_string(id));
    cb = std::move(it->second.on_answer);
    dialogs_.erase(it);
  }
  view_changed();
  if (cb) post([cb = std::move(cb), answer] { cb(answer); });
  return {};
}

// ------------------------------------------------------------------ page calls

void ShellCore::handle_call(Caller caller, std::string name, Json args, Reply reply) {
  post([this, caller = std::move(caller), name = std::move(name), args = std::move(args),
        reply = std::make_shared<Reply>(std::move(reply))]() mutable {
    if (!setup_.permissions) return reply->reject("the shell has no permission table");
    const context::CallContext call{name, caller.label, caller.label,
                                    caller.local ? context::PageOrigin::local() : context::PageOrigin::remote(caller.url)};
    if (auto verdict = context::check_call(*setup_.permissions, call); !verdict) return reply->reject(verdict.error());
    if (name.rfind("plugin:", 0) == 0) return plugin_call(caller, name, args, std::move(*reply));
    Invocation invocation{name, std::move(args), caller.label};
    if (!command_handler_ || !command_handler_(invocation, *reply)) reply->reject("Command " + name + " not found");
  });
}

void ShellCore::plugin_call(const Caller& caller, const std::string& name, const Json& args, Reply reply) {
  // "plugin:<area>|<op>"
  const auto bar = name.find('|');
  if (bar == std::string::npos) return reply.reject("malformed operation name " + name);
  const std::string area = name.substr(7, bar - 7);
  const std::string op = name.substr(bar + 1);
  if (area == "event") {
    const std::string event = args.value("event", "");
    if (op == "listen" || op == "unlisten") {
      if (event.empty()) return reply.reject("an event name is required");
      listen(caller, event, op == "listen");
      return reply.resolve(nullptr);
    }
    if (op == "emit") {
      emit_all(event, args.value("payload", Json()));
      return reply.resolve(nullptr);
    }
    if (op == "emit_to") {
      emit_to(args.value("target", ""), event, args.value("payload", Json()));
      return reply.resolve(nullptr);
    }
  } else if (area == "window") {
    return reply.finish(window_op(caller, op, args));
  } else if (area == "path") {
    return reply.finish(path_op(op, args));
  } else if (area == "app") {
    return reply.finish(app_op(op));
  } else if (area == "dialog") {
    return dialog_op(op, args, std::move(reply));
  }
  reply.reject(name + " is not available in this shell");
}

Json ShellCore::monitor_json(const platform::DisplayMonitor& m) {
  return Json{{"name", m.device_name},
              {"position", {{"x", m.rect.left}, {"y", m.rect.top}}},
              {"size", {{"width", m.rect.width()}, {"height", m.rect.height()}}},
              {"scaleFactor", m.scale}};
}

base::Result<Json> ShellCore::window_op(const Caller& caller, const std::string& op, const Json& args) {
  const std::string label = args.contains("label") && args["label"].is_string() ? args["label"].get<std::string>() : caller.label;
  auto h = hwnd_of(label);
  if (!h) return base::err(h.error());
  auto& w = platform_.windows();
  const auto rect = w.get_window_rect(*h).value_or(platform::Rect{});
  const auto mon = monitor_for(*h);
  const auto style = w.get_window_long(*h, platform::WindowLong::kStyle);
  if (op == "is_maximized") return Json(w.is_zoomed(*h));
  if (op == "is_minimized") return Json(w.is_iconic(*h));
  if (op == "is_visible") return Json(w.is_window_visible(*h));
  if (op == "is_focused") return Json(w.get_foreground_window() == *h);
  if (op == "is_decorated") return Json((style & platform::ws::kCaption) == platform::ws::kCaption);
  if (op == "is_resizable") return Json((style & platform::ws::kThickFrame) != 0);
  if (op == "is_maximizable") return Json((style & platform::ws::kMaximizeBox) != 0);
  if (op == "is_minimizable") return Json((style & platform::ws::kMinimizeBox) != 0);
  if (op == "is_closable" || op == "is_enabled") return Json((style & platform::ws::kDisabled) == 0);
  if (op == "is_always_on_top")
    return Json((w.get_window_long(*h, platform::WindowLong::kExStyle) & platform::ws_ex::kTopmost) != 0);
  if (op == "is_fullscreen") return Json(rect == mon.rect);
  if (op == "title") return Json(w.get_window_text(*h));
  if (op == "scale_factor") return Json(mon.scale);
  if (op == "inner_size" || op == "outer_size") return Json{{"width", rect.width()}, {"height", rect.height()}};
  if (op == "inner_position" || op == "outer_position") return Json{{"x", rect.left}, {"y", rect.top}};
  if (op == "current_monitor") return monitor_json(mon);
  if (op == "primary_monitor") return monitor_json(monitor_for(0));
  if (op == "available_monitors") {
    Json out = Json::array();
    for (const auto& m : platform_.monitors().enum_display_monitors()) out.push_back(monitor_json(m));
    return out;
  }
  if (op == "cursor_position") {
    auto p = platform_.input().get_cursor_pos();
    return Json{{"x", p.x}, {"y", p.y}};
  }
  if (op == "get_all_windows") {
    Json out = Json::array();
    for (const auto& l : window_labels()) out.push_back(l);
    return out;
  }
  if (op == "theme") return Json("light");
  if (op == "minimize") {
    w.show_window(*h, platform::ShowCmd::kMinimize);
    view_changed();
    return Json(nullptr);
  }
  if (op == "toggle_maximize" || op == "internal_toggle_maximize") {
    toggle_maximize(label);
    return Json(nullptr);
  }
  if (op == "close") {
    window_close_requested(label);
    return Json(nullptr);
  }
  if (op == "start_dragging") {
    begin_drag(label);
    return Json(nullptr);
  }
  return base::err("plugin:window|" + op + " is not available in this shell");
}

base::Result<Json> ShellCore::path_op(const std::string& op, const Json& args) {
  const std::string p = args.value("path", "");
  if (op == "basename") return Json(fs::path(p).filename().string());
  if (op == "dirname") return Json(fs::path(p).parent_path().string());
  if (op == "extname") {
    auto e = fs::path(p).extension().string();
    return Json(e.empty() ? e : e.substr(1));
  }
  if (op == "is_absolute") return Json(fs::path(p).is_absolute());
  if (op == "normalize") return Json(fs::path(p).lexically_normal().string());
  if (op == "join") {
    fs::path out;
    if (args.contains("paths") && args["paths"].is_array())
      for (const auto& part : args["paths"])
        if (part.is_string()) out /= part.get<std::string>();
    return Json(out.lexically_normal().string());
  }
  if (op == "resolve_directory") {
    auto dir = app_data_dir();
    if (!dir) return base::err(dir.error());
    return Json(dir->string());
  }
  return base::err("plugin:path|" + op + " is not available in this shell");
}

base::Result<Json> ShellCore::app_op(const std::string& op) {
  if (op == "name") return Json(setup_.product_name);
  if (op == "version") return Json(setup_.version);
  if (op == "identifier") return Json(setup_.identifier);
  if (op == "shell_version") return Json("1.0.0");
  if (op == "bundle_type") return Json(nullptr);
  if (op == "supports_multiple_windows") return Json(true);
  return base::err("plugin:app|" + op + " is not available in this shell");
}

void ShellCore::dialog_op(const std::string& op, const Json& args, Reply reply) {
  if (op == "message") {
    PendingDialog d;
    d.title = args.value("title", setup_.product_name);
    d.text = args.value("message", "");
    const std::string kind = args.value("kind", "info");
    d.level = kind == "error" ? MessageKind::kError : kind == "warning" ? MessageKind::kWarning : MessageKind::kInfo;
    const bool ok_cancel = args.value("buttons", "Ok") == "OkCancel";
    d.kind = ok_cancel ? PendingDialog::Kind::kConfirm : PendingDialog::Kind::kMessage;
    auto shared = std::make_shared<Reply>(std::move(reply));
    add_dialog(std::move(d), [shared, ok_cancel](const Json& a) {
      shared->resolve(ok_cancel ? Json(a.is_boolean() && a.get<bool>()) : Json(true));
    });
    return;
  }
  if (op == "open") {
    OpenDialog o;
    o.title = args.value("title", "");
    o.multiple = args.value("multiple", false);
    o.directory = args.value("directory", false);
    if (args.contains("filters") && args["filters"].is_array())
      for (const auto& f : args["filters"]) {
        FileFilter ff{f.value("name", ""), {}};
        if (f.contains("extensions") && f["extensions"].is_array())
          for (const auto& e : f["extensions"])
            if (e.is_string()) ff.extensions.push_back(e.get<std::string>());
        o.filters.push_back(std::move(ff));
      }
    PendingDialog d;
    d.kind = PendingDialog::Kind::kOpen;
    d.title = o.title;
    d.open = std::move(o);
    auto shared = std::make_shared<Reply>(std::move(reply));
    add_dialog(std::move(d), [shared](const Json& a) { shared->resolve(a.is_array() ? a : Json(nullptr)); });
    return;
  }
  reply.reject("plugin:dialog|" + op + " is not available in this shell");
}

}  // namespace shell
