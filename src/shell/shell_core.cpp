/*
 * Runs the event loop and what hangs on it: posted jobs, calls that wait for the loop thread,
 * start-up and exit, shared state, tray and dialogs. Work from other threads is queued on one
 * io_context, and the thread that calls start_up or run_pending becomes the loop thread. run
 * starts up, reports ready and then blocks in the loop until finish_exit stops it. mu_ guards the
 * exit flag, the waiting calls and the shared state.
 */
#include "shell/shell_core.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <condition_variable>

#include "base/thread.h"
#include "platform/app_data.h"

namespace shell {
namespace fs = std::filesystem;

namespace {

constexpr const char* kClosing = "the shell is closing";

}  // namespace

// The guard is built from io, so io must be declared first; it also keeps run() from returning
// when the queue is empty.
struct ShellCore::Loop {
  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work = boost::asio::make_work_guard(io);
};

ShellCore::ShellCore(ShellSetup setup, platform::Platform& platform)
    : setup_(std::move(setup)), platform_(platform), loop_(std::make_unique<Loop>()) {}

// Defined here because destroying the unique_ptr needs the complete Loop type, which the header
// only declares.
ShellCore::~ShellCore() = default;

boost::asio::io_context& ShellCore::loop_context() { return loop_->io; }

// ------------------------------------------------------------------ events, loop, hooks

void ShellCore::emit_all(std::string_view event, const Json& payload) { deliver("", event, payload); }

void ShellCore::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  // deliver takes an empty label to mean all windows, so an empty one must stop here or the event
  // would reach every page.
  if (label.empty()) return;
  deliver(label, event, payload);
}

void ShellCore::emit_to_each(const std::vector<std::string>& labels, std::string_view event, const Json& payload) {
  // Empty labels are dropped for the same reason as in emit_to: {"main", ""} goes to "main" alone,
  // and {""} sends nothing.
  std::vector<std::string> named;
  for (const auto& label : labels)
    if (!label.empty()) named.push_back(label);
  if (!named.empty()) deliver_each(named, event, payload);
}

void ShellCore::post(std::function<void()> job) {
  boost::asio::post(loop_->io, [job = std::move(job)] { base::run_guarded("event-loop job", job); });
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
    // The first result stays, whether it comes from the job or from fail_loop_calls.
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
    // The exit flag is tested and the call inserted under one lock. A call is therefore either
    // refused here or already in the set when finish_exit fails the rest, and no caller is left
    // waiting.
    std::lock_guard lock(mu_);
    if (exiting_) return base::err(kClosing);
    loop_calls_.insert(call);
  }
  post([this, call, work = std::move(work)] {
    // The work runs without mu_ held, since it may itself need that lock, for example through
    // exiting(). The captured shared_ptr keeps the call alive until it is erased.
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
    // Swapping the set out lets finish run after mu_ is released.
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
  // Null when no value of this type was registered.
  return it == states_.end() ? nullptr : it->second;
}

std::size_t ShellCore::run_pending() {
  loop_thread_ = std::this_thread::get_id();
  std::size_t n = loop_->io.poll();
  // A stopped io_context runs nothing until it is restarted. After an exit it is left stopped.
  if (loop_->io.stopped() && !exiting()) loop_->io.restart();
  return n;
}

base::Status ShellCore::start_up() {
  // Set before any window is made, so on_loop work from this thread runs directly, while other
  // threads' calls queue until the loop runs.
  loop_thread_ = std::this_thread::get_id();
  for (const auto& w : setup_.declared_windows)
    if (auto st = create_window(w); !st) return base::err("error al iniciar Quillbeam: " + st.error());
  if (setup_hook_)
    QB_TRY_OK(setup_hook_());
  return {};
}

int ShellCore::run(RunEventHook on_run_event) {
  run_event_hook_ = std::move(on_run_event);
  // A failed start-up returns 101 before the ready event, and the loop never runs.
  if (auto st = start_up(); !st) {
    base::report_crash(st.error());
    return 101;
  }
  if (run_event_hook_) {
    RunEvent ready{RunEvent::Kind::kReady};
    run_event_hook_(ready);
  }
  loop_->io.run();
  return exit_code_;
}

void ShellCore::request_exit(int code) {
  // Posted even from the loop thread, so the hook runs on the loop after the current job, not
  // inside the caller.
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
    // The flag goes up before anything is torn down, so on_loop_and_wait refuses new calls from
    // other threads from here on.
    std::lock_guard lock(mu_);
    exiting_ = true;
  }
  exit_code_ = code;
  // A task waiting for the user must not keep the process alive.
  if (dialogs_.close()) view_changed();
  // The exit hook runs before the windows are destroyed, so it can still reach them by label.
  RunEvent ev{RunEvent::Kind::kExit, code};
  if (run_event_hook_) run_event_hook_(ev);
  for (const auto& label : window_labels()) (void)destroy(label);
  loop_->work.reset();
  // stop() makes run() return without running the jobs still queued, which is why their waiting
  // callers must be failed next.
  loop_->io.stop();
  // Their jobs will never run now.
  fail_loop_calls();
}

base::Result<fs::path> ShellCore::app_data_dir() {
  return platform::app_data_folder(platform_.files(), setup_.identifier);
}

// ------------------------------------------------------------------ tray

void ShellCore::set_tray(TrayModel model) {
  tray_.set(std::move(model));
  view_changed();
}

void ShellCore::set_tray_handler(TrayHandler handler) { tray_.set_handler(std::move(handler)); }
TrayModel ShellCore::tray() { return tray_.model(); }
std::uint64_t ShellCore::tray_icon_revision() { return tray_.icon_revision(); }

void ShellCore::tray_event(const TrayEvent& event) {
  post([this, event] {
    // The handler is looked up when the job runs, so an event already queued goes to the handler
    // set by then.
    if (auto h = tray_.handler()) h(event);
  });
}

// ------------------------------------------------------------------ dialogs

std::uint64_t ShellCore::add_dialog(PendingDialog d, DialogQueue::Answer on_answer) {
  const auto id = dialogs_.add(std::move(d), std::move(on_answer));
  // An id of 0 counts as nothing added, and the view is not told.
  if (id) view_changed();
  return id;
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
    // Only a JSON true is a yes; null, a number or the string "true" all answer false.
    if (answer) answer(a.is_boolean() && a.get<bool>());
  });
}

void ShellCore::open_files(OpenDialog dialog,
                           std::function<void(std::optional<std::vector<fs::path>>)> answer) {
  PendingDialog d;
  d.kind = PendingDialog::Kind::kOpen;
  // Title and owner are copied out before the whole dialog is moved into d.open below.
  d.title = dialog.title;
  d.owner = dialog.owner_label.value_or("");
  d.open = std::move(dialog);
  add_dialog(std::move(d), [answer = std::move(answer)](const Json& a) {
    if (!answer) return;
    // Anything but a list means no choice was made. A list keeps only its strings: ["a.mp4", 3]
    // gives one path, and [] gives an empty list, not nullopt.
    if (!a.is_array()) return answer(std::nullopt);
    std::vector<fs::path> paths;
    for (const auto& p : a)
      if (p.is_string()) paths.emplace_back(p.get<std::string>());
    answer(std::move(paths));
  });
}

void ShellCore::page_closed(std::uint64_t connection) {
  // 0 is the Caller default and names no connection; without this test, dialogs that carry 0 would
  // be cancelled together.
  if (connection == 0) return;
  if (dialogs_.cancel([connection](const PendingDialog& d) { return d.connection == connection; })) view_changed();
}

std::vector<PendingDialog> ShellCore::pending_dialogs() { return dialogs_.pending(); }

base::Status ShellCore::answer_dialog(std::uint64_t id, const Json& answer) {
  QB_TRY(cb, dialogs_.take(id));
  view_changed();
  // The callback is posted so that it runs on the loop thread whichever thread answers; message()
  // dialogs have none to call.
  if (*cb) post([cb = std::move(*cb), answer] { cb(answer); });
  return {};
}

}  // namespace shell
