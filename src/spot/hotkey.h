// The launcher's hot key: Alt+Space, or Ctrl+Alt+Space when another program holds Alt+Space,
// owned by the hot-key thread that set-up starts.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/platform.h"
#include "shell/shell.h"

namespace spot {

inline constexpr int kSpotHotKeyId = 0x5142;

// Registers the first free chord (without auto-repeat) under kSpotHotKeyId; its label in the UI
// language of this moment, or none when every chord is taken.
std::optional<std::string> register_spot_hot_key(platform::HotKeys& keys);

// Body of the launcher's hot-key thread: registers the shortcut and stores its label, then posts
// a toggle of the launcher to the event loop for every press until `stop` is requested, and
// lets the shortcut go. With no chord free it says so on the standard error stream and returns.
void spot_hotkey_thread(shell::Shell& shell, platform::Platform& platform, std::stop_token stop);

}  // namespace spot
