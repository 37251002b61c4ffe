#include "control/control.h"

#include <string>

#include "state/lang.h"

namespace control {

namespace {
constexpr state::TextTriple kNotYet{"The control centre isn't part of this version yet",
                                    "El centro de control aún no forma parte de esta versión",
                                    "Le centre de contrôle ne fait pas encore partie de cette version"};
}

// Arrives with its own window; until then no window is made, and callers are told so.
base::Status create_control_window(shell::Shell&, platform::Platform&) {
  return state::text_error(kNotYet);
}
// Arrives with the control-centre window.
void close_control_window(shell::Shell&) {}
// Arrives with the control centre's watcher; nothing to watch until then.
void control_watch_thread(shell::Shell&, platform::Platform&, std::stop_token) {}

}  // namespace control
