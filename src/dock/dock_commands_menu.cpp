// The dock's context menu.
#include <algorithm>
#include <filesystem>

#include "base/path_text.h"
#include "base/win_command_line.h"
#include "dock/dock_commands.h"
#include "dock/dock_commands_open.h"
#include "dock/dock_shared.h"
#include "dock/window_actions.h"
#include "state/bounds.h"
#include "state/events.h"

namespace dock {
namespace {

// Shows the file manager with the path selected; nothing when the path is not there or cannot
// stand in its argument, and whether the file manager starts is not reported.
void reveal(platform::Processes& processes, const std::string& key) {
  std::error_code ec;
  // The error_code form reports a failed lookup as false instead of throwing. Keys that are not
  // file paths, such as shell places, normally end here too.
  if (!std::filesystem::exists(base::to_path(key), ec)) return;
  if (const auto select = base::explorer_select_argument(key))
    (void)processes.spawn_detached_verbatim("explorer", *select, true);
}

void tap_windows_key(platform::Input& input) {
  using K = platform::InputEvent::Kind;
  // The release has to follow the press, or Windows would go on treating the key as held down.
  input.send_input({{K::kKeyDown, platform::vk::kLWin}, {K::kKeyUp, platform::vk::kLWin}});
}

// The program's own item quits through the hook instead of having its windows closed. An item with
// no known windows is a success, not an error.
base::Status close_item(DockCommandEnv& env, const std::string& key) {
  if (key == "::quillbeam") return env.hooks.quit();
  if (auto windows = dock_shared(env.shell)->windows_of(key)) close_window(env.platform, *windows);
  return {};
}

}  // namespace

base::Status dock_menu(DockCommandEnv& env, const std::string& key, const std::string& action) {
  QB_TRY_OK(check_dock_caller(env.caller, true));
  if (action == "pin") {
    base::Status pinned;
    save_dock_settings(env.shell, env.platform, [&](state::Config& c) { pinned = state::add_pins(c.dock_pinned, {key}); });
    return pinned;
  } else if (action == "unpin") {
    // Removes every pin equal to the key; a key that is not pinned leaves the list as it was.
    save_dock_settings(env.shell, env.platform, [&](state::Config& c) { std::erase(c.dock_pinned, key); });
  } else if (action == "new") {
    // Unlike a click, this does not look for open windows first, so a running item is started
    // again.
    return open_page_target(env.platform.processes(), key, {});
  } else if (action == "close") {
    return close_item(env, key);
  } else if (action == "reveal") {
    reveal(env.platform.processes(), key);
  } else if (action == "winstart") {
    tap_windows_key(env.platform.input());
  } else if (action == "autohide") {
    // `never` becomes `smart`, and whatever other value is stored becomes `never`.
    save_dock_settings(env.shell, env.platform,
                       [](state::Config& c) { c.dock_autohide = c.dock_autohide == "never" ? "smart" : "never"; });
  } else if (action == "settings") {
    // The main window is shown before it is told to go to the dock's settings, so the user sees
    // the page change.
    env.hooks.show_main();
    state::emit_to_main(env.shell, state::event::kGoto, "dock");
  } else {
    return base::err("acción desconocida");
  }
  return {};
}

}  // namespace dock
