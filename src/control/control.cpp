#include "control/control.h"

namespace control {

// Arrives with the control-centre window.
base::Status create_control_window(shell::Shell&, platform::Platform&) { return {}; }
// Arrives with the control-centre window.
void close_control_window(shell::Shell&) {}
// Arrives with the control centre's watcher; nothing to watch until then.
void control_watch_thread(shell::Shell&, platform::Platform&, std::stop_token) {}

}  // namespace control
