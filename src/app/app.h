// The running instance's own hooks into the shell (set-up, window events, commands, run events)
// and the pieces it owns for the whole run: the task runtime, the tray, the updater, the exit
// clean-up and every background thread that set-up starts. The shell calls it on the
// event-loop thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/commands/dispatcher.h"
#include "app/quit.h"
#include "app/tray.h"
#include "app/updater/updater.h"
#include "app/wall_calls.h"
#include "base/clock.h"
#include "base/thread.h"
#include "isla/weather_fetch.h"
#include "net/https_client.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/task_runtime.h"

namespace app {

struct AppOptions {
  base::Clock* clock = nullptr;  // the machine's clock when null
  // Ends the process at once with `code` (the quit watchdog, the installer hand-off). The
  // default flushes the standard streams and exits without running destructors.
  std::function<void(int code)> end_process;
  UpdaterConfig updater;
  isla::WeatherServices weather;  // none configured by default
  net::TestHooks net;  // tests only: the outside services' hosts pointed at loopback fakes
  WallCalls wall;  // calls that stand in for the wallpaper module's own (tests)
  shell::TaskRuntimeOptions runtime;
};

// The updater settings compiled into the executable.
UpdaterConfig deployed_updater_config();

class App {
 public:
  App(platform::Platform& platform, bool tray_start, AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The shell is built after the hooks are registered; it is handed over before it runs.
  void attach(shell::Shell& shell);

  base::Status setup_app();
  void on_window_event(const std::string& label, shell::WindowEvent& event);
  bool dispatch_command(shell::Invocation& call, shell::Reply& reply);
  void on_run_event(shell::RunEvent& event);
  void on_tray_event(const shell::TrayEvent& event);

  // Starts the 3-second watchdog and asks the shell to exit with 0.
  void quit_app();
  // Once only; a second caller waits for a clean-up under way.
  void cleanup_on_exit() { cleanup_.run(); }
  // Stops and joins every thread the app started and the task runtime, but not the quit
  // watchdogs, which the destructor stops last. Called once the loop has ended, while the shell
  // still exists; later calls do nothing. A device call or a task that does not end within
  // kWorkerStopLimit ends the process.
  void stop();

  shell::Shell& shell() { return *shell_; }
  platform::Platform& platform() { return platform_; }
  base::Clock& clock() { return *clock_; }
  WallCalls& wall() { return wall_; }
  TrayMenu& tray() { return *tray_; }
  Updater& updater() { return *updater_; }
  shell::TaskRuntime* runtime() { return runtime_.get(); }
  // The HTTPS client of the updater, the weather and the online commands.
  const std::shared_ptr<const net::Client>& net() const { return net_; }
  // The application-data folder, once set-up has resolved it.
  std::optional<std::filesystem::path> app_dir() const;

 private:
  base::Status start_thread(std::string name, base::Thread::Body body);
  void keep_thread(base::Thread thread);
  void end_process(int code);
  void start_watchdog();
  bool has_watchdog() const;
  void stop_device_calls();
  void stop_runtime();

  platform::Platform& platform_;
  shell::Shell* shell_ = nullptr;
  bool tray_start_;
  AppOptions options_;
  base::Clock* clock_;
  commands::Dispatcher dispatcher_;
  WallCalls wall_;  // bound by attach
  ExitCleanup cleanup_;
  std::unique_ptr<TrayMenu> tray_;
  std::unique_ptr<Updater> updater_;
  std::shared_ptr<const net::Client> net_;

  mutable std::mutex mu_;
  std::optional<std::filesystem::path> app_dir_;
  std::vector<base::Thread> threads_;  // in start order
  std::vector<base::Thread> watchdogs_;
  bool stopped_ = false;

  // Started by set-up; last, so that it is gone before anything its tasks use.
  std::unique_ptr<shell::TaskRuntime> runtime_;
  // A runtime whose tasks did not end at the stop; its destruction waits for them.
  std::unique_ptr<shell::TaskRuntime> stuck_runtime_;
};

}  // namespace app
