// The settings `taskbar` and `taskbarColor` applied to the Windows taskbar's colours.
#pragma once

#include <string>

#include "base/result.h"
#include "state/config.h"

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace dock {

// Applies the mode with the stored colour; only then stores, saves and announces `taskbar`.
// Returns the settings after the change.
base::Result<state::Config> set_taskbar_mode(shell::Shell& shell, platform::Platform& platform, const std::string& mode);
// Stores a valid colour ("#" and six hexadecimal digits), saving it only when it changed, and
// applies it again when the mode is "color". Nothing is announced.
base::Status set_taskbar_color(shell::Shell& shell, platform::Platform& platform, const std::string& colour);

}  // namespace dock
