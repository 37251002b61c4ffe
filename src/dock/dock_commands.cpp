/*
 * Answers the dock page's clicks, reorders and drops. Each command first checks the calling
 * window, then either acts on windows, opens a target or edits the pins. Edits go through
 * save_dock_settings, which changes and saves under the app state lock, then announces the result
 * and refreshes the dock with the lock released. Item keys starting with `::` are matched before
 * anything is looked up or opened.
 */
#include "dock/dock_commands.h"

#include <algorithm>

#include "base/unicode.h"
#include "dock/dock_commands_open.h"
#include "dock/dock_shared.h"
#include "dock/dock_state.h"
#include "dock/window_actions.h"
#include "state/app_state.h"
#include "state/bounds.h"
#include "state/events.h"
#include "state/lang.h"
#include "state/store.h"

namespace dock {
namespace {

template <class T>
bool contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A program (executable or shortcut) takes dropped files as its arguments.
bool is_program(const std::string& target) {
  // Lowercased first, so `Tool.EXE` counts as a program as well.
  const std::string lower = base::to_lower_full(target);
  return lower.ends_with(".exe") || lower.ends_with(".lnk");
}

// An application of the Applications folder, the prefix compared as written.
bool is_app(const std::string& target) { return target.starts_with("shell:AppsFolder"); }

// Brings the item's windows forward or puts the front one away.
void switch_windows(platform::Platform& platform, const std::vector<platform::Hwnd>& windows) {
  // Expects a non-empty list, since front() and back() are taken unchecked. With windows A, B, C:
  // if none is in front, A is activated; if one of them is, C is activated. A lone window already
  // in front is minimised.
  const platform::Hwnd fg = platform.windows().get_foreground_window();
  if (!contains(windows, fg)) {
    activate_window(platform, windows.front());
  } else if (windows.size() == 1) {
    platform.windows().show_window(fg, platform::ShowCmd::kMinimize);
  } else {
    activate_window(platform, windows.back());
  }
}

}  // namespace

base::Status check_dock_caller(std::string_view caller, bool main_too) {
  if (caller == "dock" || (main_too && caller == "main")) return {};
  return state::text_error({"the dock's commands answer only the dock window",
                            "los comandos del dock solo responden a la ventana del dock",
                            "les commandes du dock ne répondent qu'à la fenêtre du dock"});
}

void save_dock_settings(shell::Shell& shell, platform::Platform& platform,
                        const std::function<void(state::Config&)>& change) {
  // The copy lets the announcement show exactly what was saved, even if another thread changes the
  // settings once the lock is gone.
  state::Config copy;
  {
    auto data = state::app_state(shell).lock();
    // Runs with the lock held, so the callback should do no more than edit the config it is given.
    change(data->config);
    state::save_state(*data);
    copy = data->config;
  }
  state::emit_config(shell, copy);
  refresh_dock(shell, platform);
}

base::Result<bool> dock_click(DockCommandEnv& env, const std::string& key) {
  QB_TRY_OK(check_dock_caller(env.caller, false));
  if (key == "::quillbeam") {
    env.hooks.show_main();
    return false;
  }
  if (key == "::search") {
    QB_TRY_OK(env.hooks.toggle_search());
    return false;
  }
  if (key == "::start") {
    QB_TRY_OK(env.hooks.toggle_start());
    return false;
  }
  // A known item whose windows have all closed may give an empty list; it falls through and is
  // opened like an item that was never running.
  if (auto windows = dock_shared(env.shell)->windows_of(key); windows && !windows->empty()) {
    switch_windows(env.platform, *windows);
    return false;
  }
  QB_TRY_OK(open_page_target(env.platform.processes(), key, {}));
  return true;
}

// Pins a, b, c, d with keys c, x, a, c give c, a, b, d: the unknown x and the second c are
// skipped, and b and d follow in their old order. No pin is lost when the page sends an incomplete
// list.
std::vector<std::string> reordered_pins(const std::vector<std::string>& pins, const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  for (const auto& k : keys)
    if (contains(pins, k) && !contains(out, k)) out.push_back(k);
  // The second pass tests against this snapshot and not the growing list, so a pin that stands
  // twice in the old list and is not named in the keys stays twice.
  const auto kept = out;
  for (const auto& p : pins)
    if (!contains(kept, p)) out.push_back(p);
  return out;
}

base::Status dock_reorder(DockCommandEnv& env, const std::vector<std::string>& keys) {
  QB_TRY_OK(check_dock_caller(env.caller, false));
  save_dock_settings(env.shell, env.platform,
                     [&](state::Config& c) { c.dock_pinned = reordered_pins(c.dock_pinned, keys); });
  return {};
}

base::Status dock_drop(DockCommandEnv& env, const std::vector<std::string>& paths, const std::optional<std::string>& target) {
  QB_TRY_OK(check_dock_caller(env.caller, false));
  if (target == "::quillbeam") {
    state::emit_isla_files(env.shell, paths);
    return {};
  }
  // An application started through the shell would drop the files on the way: it is handed them.
  if (target && is_app(*target) && !paths.empty())
    return open_files_with_app(env.platform.processes(), *target, paths);
  // An application gets here only with no files to hand over, so it is simply opened; a program
  // gets the paths as arguments.
  if (target && (is_program(*target) || is_app(*target)))
    return open_page_target(env.platform.processes(), *target, paths);
  // Filled in by the callback, because save_dock_settings returns nothing; the settings are saved
  // and announced even when add_pins reports an error.
  base::Status pinned;
  save_dock_settings(env.shell, env.platform, [&](state::Config& c) { pinned = state::add_pins(c.dock_pinned, paths); });
  return pinned;
}

}  // namespace dock
