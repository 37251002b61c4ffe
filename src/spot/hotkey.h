// The launcher's hot-key thread, as set-up starts it.
#pragma once

#include <stop_token>

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace spot {

// Body of the launcher's hot-key thread: registers the launcher shortcut and stores its label;
// returns when `stop` is requested, or at once when no shortcut can be registered.
void spot_hotkey_thread(shell::Shell& shell, platform::Platform& platform, std::stop_token stop);

}  // namespace spot
