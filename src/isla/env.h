// What the island's threads work with: the shell, the operating system, the clock they time
// themselves on, and the island's shared record.
#pragma once

#include "base/clock.h"
#include "isla/isla_state.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace isla {

struct Env {
  shell::Shell& shell;
  platform::Platform& platform;
  base::Clock& clock;
  IslaState& state;
};

}  // namespace isla
