#include "menubar/menubar.h"

#include <string>

#include "state/lang.h"

namespace menubar {

namespace {
constexpr state::TextTriple kNotYet{"The menu bar isn't part of this version yet",
                                    "La barra de menús aún no forma parte de esta versión",
                                    "La barre de menus ne fait pas encore partie de cette version"};
}

// Arrives with its own window; until then no window is made, and callers are told so.
base::Status create_menubar_window(shell::Shell&, platform::Platform&) {
  return state::text_error(kNotYet);
}
// Arrives with the menu-bar window.
void close_menubar_window(shell::Shell&) {}
// Arrives with the menu bar's watcher; nothing to watch until then.
void menubar_watch_thread(shell::Shell&, platform::Platform&, std::stop_token) {}

}  // namespace menubar
