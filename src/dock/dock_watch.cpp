#include "dock/dock_watch.h"

namespace dock {

// Arrives with the dock's watcher; nothing to watch until then.
void dock_watch_thread(shell::Shell&, platform::Platform&, std::stop_token) {}

}  // namespace dock
