// The process entry: the maintenance and icon runs, the single-instance guard, the context
// built, and the shell run until exit.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "context/app_context.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace app {

struct Mode {
  enum class Kind { kRestoreTaskbar, kIconRun, kRun };
  Kind kind = Kind::kRun;
  bool icons_on = true;  // kIconRun
};

// Switches are whole arguments compared byte for byte; the program path may be among them.
Mode parse_mode(const std::vector<std::string>& args);
bool has_switch(const std::vector<std::string>& args, std::string_view name);

// What the entry registers with the shell, in registration order.
struct ShellHooks {
  std::vector<std::string> plugins;  // "dialog", then "updater"
  shell::SetupHook setup;
  shell::WindowEventHook window_event;
  shell::CommandHandler command;
};

// The maintenance run's taskbar step: shows the taskbar again when its backup is in `app_dir`.
void restore_hidden_taskbar(platform::Platform& platform, const std::filesystem::path& app_dir);

struct EntryDeps {
  platform::Platform& platform;
  // Runs on the entry's thread before the shell exists; throws only for a fault of the build.
  std::function<context::AppContext()> build_context;
  std::function<base::Result<std::unique_ptr<shell::Shell>>(context::AppContext, ShellHooks)> build_shell;
  // After the shell is built, before its loop runs (the web shell prints its address here).
  std::function<void(shell::Shell&)> on_shell_built;
  // When the shell's exit begins, and again once its loop has returned, before the shell is
  // destroyed: what on_shell_built started on the shell stops here.
  std::function<void()> on_shell_ending;
  // Process-wide crash hooks, given the application-data folder (nothing when the system has
  // none); tests may leave them out.
  std::function<void(const std::optional<std::filesystem::path>& app_dir)> install_crash_hooks;
  std::function<void(platform::Platform&, const std::filesystem::path& app_dir)> restore_taskbar = restore_hidden_taskbar;
  // The running instance's options; the deployed updater settings when none are given.
  AppOptions app_options;
};

inline constexpr const char* kInstanceMutex = "Local\\DravoOSQuillbeam";

// Returns the process's exit code: 0, 101, or the icon run's number (-1 on its failure).
int process_entry(const std::vector<std::string>& args, EntryDeps& deps);

}  // namespace app
