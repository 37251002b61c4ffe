// The watchers' thread: the periodic watchers on one thread, so that together they cost one
// wake-up a 50 ms beat. On every beat the four overlay windows' watchers (island, dock, control
// centre, menu bar) tick in turn, each with its own rules and state, and the desktop widgets'
// click watcher polls (every 40 ms while the cursor is close to a widget); the wallpapers'
// monitor runs on every 8th beat (400 ms) and the island's wake check on every 40th (2 s). With no overlay window or no widget placed, those look
// again only on the monitor's beats. Started once by set-up, whatever the settings.
#pragma once

#include <functional>
#include <stop_token>

#include "base/clock.h"
#include "widgets/click_actions.h"

namespace isla {
class IslaState;
}

namespace app {

// The thread's body; returns when `stop` is requested. `wall_tick` is the wallpapers' monitor.
void watchers_thread(widgets::ActionEnv env, base::Clock& clock, isla::IslaState& isla_state,
                     std::function<void()> wall_tick, std::stop_token stop);

}  // namespace app
