#include "app/app.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "context/context_config.h"
#include "context/deployment.h"
#include "control/device_calls.h"
#include "state/app_state.h"
#include "app/wall_binding.h"
#include "spot/spot_window.h"
#include "spot/start_window.h"

namespace app {

UpdaterConfig deployed_updater_config() {
  UpdaterConfig c;
  c.endpoint = context::kUpdateEndpoint;
  c.public_key = context::kUpdatePublicKey;
  return c;
}

App::App(platform::Platform& platform, bool tray_start, AppOptions options)
    : platform_(platform),
      tray_start_(tray_start),
      options_(std::move(options)),
      clock_(options_.clock ? options_.clock : &base::real_clock()),
      dispatcher_(commands::command_table()),
      cleanup_([this] { restore_on_exit(platform_, app_dir(), wall_); }),
      net_(std::make_shared<net::Client>(options_.net)) {}

void App::attach(shell::Shell& shell) {
  shell_ = &shell;
  wall_ = bind_wall_calls(shell, platform_, *clock_, options_.wall);
  tray_ = std::make_unique<TrayMenu>(shell);
  Updater::Deps deps{shell, platform_, *clock_, shell.version(), [this] { return app_dir(); },
                     [this] {
                       // The installer replaces this program: put Windows back first, then end.
                       cleanup_on_exit();
                       end_process(0);
                     },
                     net_};
  updater_ = std::make_unique<Updater>(options_.updater, std::move(deps));
}

std::optional<std::filesystem::path> App::app_dir() const {
  std::lock_guard lock(mu_);
  return app_dir_;
}

void App::on_window_event(const std::string& label, shell::WindowEvent& event) {
  // Closing the main window only hides it.
  if (label == "main" && event.kind == shell::WindowEvent::Kind::kCloseRequested) {
    event.prevent_close = true;
    (void)shell_->hide(label);
  }
  if (label == spot::kSpotLabel) spot::on_spot_window_event(*shell_, event);
  if (label == spot::kStartLabel) spot::on_start_window_event(*shell_, event);
}

bool App::dispatch_command(shell::Invocation& call, shell::Reply& reply) {
  if (!runtime_) return false;
  commands::Context ctx{*shell_, platform_, *runtime_, call.label, this};
  return dispatcher_.dispatch(std::move(ctx), call, reply);
}

void App::on_run_event(shell::RunEvent& event) {
  if (event.kind != shell::RunEvent::Kind::kExit) return;
  // An exit that no quit started (a signal) is bounded by a watchdog too.
  if (!has_watchdog()) start_watchdog();
  cleanup_on_exit();
  close_wall_windows(*shell_);
}

void App::on_tray_event(const shell::TrayEvent& event) {
  using Kind = shell::TrayEvent::Kind;
  if (event.kind == Kind::kClick) return show_main_window(*shell_);
  if (event.kind != Kind::kMenuItem) return;
  const std::string& id = event.item_id;
  if (id == "open") {
    show_main_window(*shell_);
  } else if (id == "quit") {
    quit_app();
  } else if (id == "pause") {
    (void)wall_.toggle_pause_all();
  } else if (id == "update") {
    open_settings_view(*shell_);
    // The check waits on the network, so on a thread of its own rather than a task worker.
    if (runtime_) {
      auto started = runtime_->spawn_thread("update-check", [this] { (void)updater_->check_update(); });
      if (!started) std::cerr << "Quillbeam: " << started.error() << "\n";
    }
  } else if (id == "autostart") {
    toggle_autostart(*shell_, wall_, *tray_);
  }
}

void App::end_process(int code) {
  if (options_.end_process) return options_.end_process(code);
  std::fflush(nullptr);
  std::_Exit(code);
}

void App::keep_thread(base::Thread thread) {
  std::lock_guard lock(mu_);
  threads_.push_back(std::move(thread));
}

base::Status App::start_thread(std::string name, base::Thread::Body body) {
  auto t = base::Thread::start(name, std::move(body));
  if (!t) return base::err("cannot start the thread " + name + ": " + t.error());
  keep_thread(std::move(*t));
  return {};
}

void App::quit_app() {
  start_watchdog();
  shell_->request_exit(0);
}

void App::start_watchdog() {
  auto t = base::Thread::start("quit-watchdog", [this](std::stop_token stop) {
    if (!clock_->sleep_for(kQuitWatchdog, stop)) return;
    // Waits for a clean-up that the loop has under way, so it is never cut off half-way.
    cleanup_on_exit();
    end_process(0);
  });
  if (!t) {
    base::report_crash("cannot start the quit watchdog: " + t.error());
    return end_process(101);
  }
  std::lock_guard lock(mu_);
  watchdogs_.push_back(std::move(*t));
}

bool App::has_watchdog() const {
  std::lock_guard lock(mu_);
  return !watchdogs_.empty();
}

void App::stop() {
  std::vector<base::Thread> threads;
  {
    std::lock_guard lock(mu_);
    if (stopped_) return;
    stopped_ = true;
    threads = std::move(threads_);
  }
  if (wall_.stop_background_work) wall_.stop_background_work();
  if (updater_) updater_->stop();
  for (auto& t : threads) t.request_stop();
  for (auto& t : threads) t.join();
  stop_device_calls();
  stop_runtime();
}

void App::stop_device_calls() {
  if (!shell_ || control::stop_device_calls(*shell_, kWorkerStopLimit)) return;
  // A device that never answered still holds its thread inside the platform, which goes next:
  // the process ends here, as the watchdog would end it.
  std::cerr << "Quillbeam: a device call did not end\n";
  cleanup_on_exit();
  end_process(0);
}

void App::stop_runtime() {
  if (!runtime_) return;
  if (auto st = runtime_->stop(kWorkerStopLimit); !st) {
    std::cerr << "Quillbeam: " << st.error() << "\n";
    // Its tasks still hold the shell and the platform, which go next: the process ends here, as
    // the watchdog would end it, and the runtime is never destroyed under them. Where the
    // process goes on (a test's own end), the app still owns the runtime and joins its threads last.
    stuck_runtime_ = std::move(runtime_);
    cleanup_on_exit();
    return end_process(0);
  }
  runtime_.reset();
}

App::~App() {
  stop();
  // Last: until here the watchdogs could still end a process whose exit hangs.
  std::vector<base::Thread> watchdogs;
  {
    std::lock_guard lock(mu_);
    watchdogs = std::move(watchdogs_);
  }
  for (auto& t : watchdogs) t.request_stop();
  for (auto& t : watchdogs) t.join();
}

}  // namespace app
