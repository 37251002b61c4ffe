#include "app/app.h"

namespace app {

App::App(platform::Platform& platform, bool tray_start)
    : platform_(platform), tray_start_(tray_start), dispatcher_(commands::command_table()) {}

base::Status App::setup_app() {
  // The tray is drawn from the default window icon; without it there is no tray.
  if (!shell_->default_window_icon()) return base::err("sin icono");
  if (tray_start_) (void)shell_->hide("main");
  return {};
}

void App::on_window_event(const std::string& label, shell::WindowEvent& event) {
  // Closing the main window only hides it.
  if (label == "main" && event.kind == shell::WindowEvent::Kind::kCloseRequested) {
    event.prevent_close = true;
    (void)shell_->hide(label);
  }
}

bool App::dispatch_command(shell::Invocation& call, shell::Reply& reply) {
  return dispatcher_.dispatch(commands::Context{*shell_, platform_, runtime_, call.label}, call, reply);
}

void App::on_run_event(shell::RunEvent&) {}

}  // namespace app
