#include "dock/dock_window.h"

namespace dock {

// Arrives with the dock window.
base::Status create_dock_window(shell::Shell&, platform::Platform&) { return {}; }
// Arrives with the dock window.
void close_dock_window(shell::Shell&) {}
// Arrives with taskbar hiding.
void apply_hide_taskbar(shell::Shell&, platform::Platform&) {}
// Arrives with the dock's placement.
void reset_dock_placement() {}
// Arrives with the dock's placement.
base::Status place_dock_window(shell::Shell&, platform::Platform&) { return {}; }
// Arrives with the dock's state.
void refresh_dock(shell::Shell&, platform::Platform&) {}
// Arrives with the dock's watcher; nothing to watch until then.
void dock_watch_thread(shell::Shell&, platform::Platform&, std::stop_token) {}

}  // namespace dock
