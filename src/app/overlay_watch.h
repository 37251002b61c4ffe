// The watchers of the four overlay windows (island, dock, control centre, menu bar) on one
// thread: every 50 ms each ticks in turn, each with its own rules and state, so that together
// they cost one wake-up a period. Started once by set-up, whatever the settings: each watcher
// only counts its ticks while its overlay is off or its window is missing.
#pragma once

#include <stop_token>

#include "base/clock.h"

namespace isla {
class IslaState;
}
namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace app {

// The thread's body; returns when `stop` is requested.
void overlay_watch_thread(shell::Shell& shell, platform::Platform& platform, base::Clock& clock,
                          isla::IslaState& isla_state, std::stop_token stop);

}  // namespace app
