// What the wallpaper operations work with: the application shell (windows, events, the shared
// state), the operating system, the clock ids, timers and rotation read, and where their
// messages to the person go.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/clock.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace wall {

// A short message shown to the person for `ms`: its icon's name, title and text. The module
// that shows it supplies it; without one the message goes nowhere.
using AlertSink = std::function<void(std::string_view icon, std::string_view title, std::string_view text, std::uint32_t ms)>;

struct Env {
  shell::Shell& shell;
  platform::Platform& platform;
  base::Clock& clock = base::real_clock();
  AlertSink alert = {};
};

}  // namespace wall
