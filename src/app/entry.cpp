#include "app/entry.h"

#include <iostream>

#include "app/app.h"
#include "app/crash_log.h"
#include "base/thread.h"
#include "dock/desktop_icons.h"
#include "dock/taskbar_hide.h"
#include "notifmirror/banners.h"
#include "platform/app_data.h"

namespace app {

bool has_switch(const std::vector<std::string>& args, std::string_view name) {
  for (const auto& a : args)
    if (a == name) return true;
  return false;
}

Mode parse_mode(const std::vector<std::string>& args) {
  if (has_switch(args, "--restore-taskbar")) return {Mode::Kind::kRestoreTaskbar};
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--mac-icons-public") continue;
    const bool on = i + 1 == args.size() || args[i + 1] == "on";
    return {Mode::Kind::kIconRun, on};
  }
  return {Mode::Kind::kRun};
}

void restore_hidden_taskbar(platform::Platform& platform, const std::filesystem::path& app_dir) {
  if (dock::taskbar_hidden_backup_exists(app_dir)) dock::set_taskbar_hidden(platform, app_dir, false);
}

namespace {

std::optional<std::filesystem::path> app_dir_of(platform::Platform& platform) {
  auto dir = platform::app_data_folder(platform.files(), context::kIdentifier);
  if (!dir) return std::nullopt;
  return *dir;
}

int restore_taskbar(EntryDeps& deps) {
  if (notifmirror::banner_backup_exists(deps.platform.files())) notifmirror::restore_notif_banners(deps.platform);
  if (const auto dir = app_dir_of(deps.platform); dir && deps.restore_taskbar) deps.restore_taskbar(deps.platform, *dir);
  return 0;
}

}  // namespace

int process_entry(const std::vector<std::string>& args, EntryDeps& deps) {
  const Mode mode = parse_mode(args);
  // The maintenance run, before the crash hook and the guard, so it works beside a running copy.
  if (mode.kind == Mode::Kind::kRestoreTaskbar) return restore_taskbar(deps);

  // From here every unrecoverable error is logged.
  if (deps.install_crash_hooks) deps.install_crash_hooks(app_dir_of(deps.platform));

  // The public-desktop icon run. Its number is the exit code; -1 on failure, which a Linux parent reads as 255
  // (exit codes are taken modulo 256 here, where Windows keeps all 32 bits).
  if (mode.kind == Mode::Kind::kIconRun) {
    auto r = dock::set_public_desktop_mac_icons(deps.platform, mode.icons_on);
    return r ? *r : -1;
  }

  // The single-instance guard; the handle stays open for the whole run.
  auto guard = deps.platform.sync().create_mutex(kInstanceMutex);
  if (guard.handle && guard.already_exists) {
    auto& w = deps.platform.windows();
    if (const auto h = w.find_window(std::nullopt, context::kProductName)) {
      w.show_window(h, platform::ShowCmd::kShow);
      w.show_window(h, platform::ShowCmd::kRestore);
      w.set_foreground_window(h);
    }
    return 0;
  }

  // The app and its hooks into the shell, in registration order.
  AppOptions options = deps.app_options;
  if (options.updater.endpoint.empty()) options.updater = deployed_updater_config();
  App app(deps.platform, has_switch(args, "--tray"), std::move(options));
  ShellHooks hooks;
  hooks.plugins = {"dialog", "updater"};
  hooks.setup = [&app] { return app.setup_app(); };
  hooks.window_event = [&app](const std::string& label, shell::WindowEvent& ev) { app.on_window_event(label, ev); };
  hooks.command = [&app](shell::Invocation& call, shell::Reply& reply) { return app.dispatch_command(call, reply); };

  // The baked-in context, built on this thread: a thread of its own would only be waited for.
  std::optional<context::AppContext> ctx;
  if (!base::run_guarded(base::current_thread_name(), [&] { ctx.emplace(deps.build_context()); }) || !ctx) {
    std::cerr << "building the application context failed\n";
    return 101;
  }

  // The shell, handed to the app before it runs.
  auto shell = deps.build_shell(std::move(*ctx), std::move(hooks));
  if (!shell) {
    log_panic("error al iniciar Quillbeam: " + shell.error());
    return 101;
  }
  app.attach(**shell);
  if (deps.on_shell_built) deps.on_shell_built(**shell);

  // The event loop, until an exit is requested; the app's threads end while the shell still exists.
  auto shell_ending = [&deps] {
    if (deps.on_shell_ending) deps.on_shell_ending();
  };
  const int code = (*shell)->run([&](shell::RunEvent& ev) {
    if (ev.kind == shell::RunEvent::Kind::kExit) shell_ending();
    app.on_run_event(ev);
  });
  shell_ending();
  app.stop();
  return code;
}

}  // namespace app
