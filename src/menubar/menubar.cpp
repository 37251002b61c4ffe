#include "menubar/menubar.h"

namespace menubar {

// Arrives with the menu-bar window.
base::Status create_menubar_window(shell::Shell&, platform::Platform&) { return {}; }
// Arrives with the menu-bar window.
void close_menubar_window(shell::Shell&) {}
// Arrives with the menu bar's watcher; nothing to watch until then.
void menubar_watch_thread(shell::Shell&, platform::Platform&, std::stop_token) {}

}  // namespace menubar
