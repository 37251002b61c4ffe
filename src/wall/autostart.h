// Start with Windows: the current user's Run value, written and removed with the registry tool
// "reg", and the restart registration.
#pragma once

#include "base/result.h"
#include "platform/system.h"

namespace wall {

inline constexpr const char* kRunKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// On: the value "Quillbeam" = "<executable>" --tray. Off: that value removed. The older value
// "Tovask" is removed first either way. Blocks until reg has ended; an error text when the
// executable cannot be found, reg cannot be started, or the entry is not as asked afterwards.
base::Status set_autostart(platform::Processes& processes, bool on);

// At start-up: writes the entry again (with this executable's path) when the setting is on.
void init_autostart(platform::Processes& processes, bool on);

// Asks Windows to restart the program with --tray after an update, a crash or a reboot.
void register_restart(platform::Processes& processes);

}  // namespace wall
