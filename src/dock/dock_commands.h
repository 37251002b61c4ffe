// The dock page's commands: a click on an item, the context menu's actions, the pins put in a new
// order, and files dropped on the dock or on one of its items.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "state/config.h"

namespace dock {

// What the dock asks of the rest of the program.
struct DockHooks {
  std::function<void()> show_main;              // unminimise, show and focus the window `main`
  std::function<base::Status()> quit;           // quit the program
  std::function<base::Status()> toggle_search;  // the launcher, toggled off the calling thread
  std::function<base::Status()> toggle_start;   // the start panel, likewise
};

struct DockCommandEnv {
  shell::Shell& shell;
  platform::Platform& platform;
  std::string_view caller;  // the calling window's label, as the shell knows it
  DockHooks hooks;
};

// The dock window alone may click, drop and reorder; the main window may also use the menu (its
// settings view pins and unpins). Any other caller is refused before anything happens.
base::Status check_dock_caller(std::string_view caller, bool main_too);

// Changes the settings under the AppState lock and saves them there, then announces the copy
// with tovask:config and refreshes the dock; all three also when nothing changed.
void save_dock_settings(shell::Shell& shell, platform::Platform& platform,
                        const std::function<void(state::Config&)>& change);

// The fixed items act at once; an item with windows activates or minimises one of them; any
// other item is opened. True when something was started.
base::Result<bool> dock_click(DockCommandEnv& env, const std::string& key);

// One context-menu action on an item; "acción desconocida" for a name not known.
base::Status dock_menu(DockCommandEnv& env, const std::string& key, const std::string& action);

// The given keys that are pins, each once and in the given order, then the other pins as they were.
std::vector<std::string> reordered_pins(const std::vector<std::string>& pins, const std::vector<std::string>& keys);
base::Status dock_reorder(DockCommandEnv& env, const std::vector<std::string>& keys);

// Files dropped on the product's item go to the island; on a program they open with it; anywhere
// else they are pinned.
base::Status dock_drop(DockCommandEnv& env, const std::vector<std::string>& paths, const std::optional<std::string>& target);

}  // namespace dock
