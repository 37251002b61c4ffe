// What the wallpaper operations work with: the application shell (windows, events, the shared
// state), the operating system, and the clock ids, timers and rotation read.
#pragma once

#include "base/clock.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace wall {

struct Env {
  shell::Shell& shell;
  platform::Platform& platform;
  base::Clock& clock = base::real_clock();
};

}  // namespace wall
