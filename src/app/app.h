// The running instance's own hooks into the shell: set-up, window events, commands and run
// events. One App lives for the whole run; the shell calls it on the event-loop thread.
#pragma once

#include "app/commands/dispatcher.h"
#include "app/task_runtime.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace app {

class App {
 public:
  App(platform::Platform& platform, bool tray_start);

  // The shell is built after the hooks are registered; it is handed over before it runs.
  void attach(shell::Shell& shell) { shell_ = &shell; }

  base::Status setup_app();
  void on_window_event(const std::string& label, shell::WindowEvent& event);
  bool dispatch_command(shell::Invocation& call, shell::Reply& reply);
  void on_run_event(shell::RunEvent& event);

 private:
  platform::Platform& platform_;
  shell::Shell* shell_ = nullptr;
  bool tray_start_;
  TaskRuntime runtime_;
  commands::Dispatcher dispatcher_;
};

}  // namespace app
