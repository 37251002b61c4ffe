// The wallpaper module's own operations as the calls of WallCalls.
#pragma once

#include "app/wall_calls.h"
#include "base/clock.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "wall/env.h"

namespace app {

// What the wallpaper operations work with in the running app: the app's clock, on which its
// timed threads run, and their messages go to the island.
wall::Env wall_env(shell::Shell& shell, platform::Platform& platform, base::Clock& clock);

// Every call of `replaced` that is set stands in for the module's own.
WallCalls bind_wall_calls(shell::Shell& shell, platform::Platform& platform, base::Clock& clock,
                          WallCalls replaced = {});

}  // namespace app
