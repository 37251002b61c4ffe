#include "spot/hotkey.h"

namespace spot {

// Arrives with the launcher; no shortcut is registered until then.
void spot_hotkey_thread(shell::Shell&, platform::Platform&, std::stop_token) {}

}  // namespace spot
