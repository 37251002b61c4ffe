// The island window, its style, its threads and the clipboard history, as set-up, the settings
// command and the updater use them.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/thread.h"

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace isla {

// Creates the window `isla` when it is missing and shows it at the top of the primary monitor.
// An error text when it cannot be created.
base::Status create_isla_window(shell::Shell& shell, platform::Platform& platform);
// Closes the window `isla` when it exists.
void close_isla_window(shell::Shell& shell);
// Places the island again for the current settings and sends it `isla:style`.
void apply_isla_style(shell::Shell& shell, platform::Platform& platform);
// Empties the clipboard-history list.
void clear_clip_history();
// Starts the island's six threads (weather, devices, notification mirror, media and power, wake,
// hover); the caller owns them and stops them on exit.
std::vector<base::Thread> start_isla_threads(shell::Shell& shell, platform::Platform& platform);

// Sends `isla:alert` to the island window: important only for the icons "bell" and "battery-low".
void emit_isla_alert(shell::Shell& shell, std::string_view icon, std::string_view title,
                     std::string_view text, std::uint32_t ms);

}  // namespace isla
