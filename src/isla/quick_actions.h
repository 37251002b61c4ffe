// The one-click system actions that the overlay windows share (Settings pages, Windows flyouts,
// lock, sleep, restart, shut down), and the island's quick button.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace platform {
class Input;
class Platform;
class Processes;
}  // namespace platform
namespace shell {
class Shell;
}

namespace isla {

// Runs the action of that exact name and returns at once; an unknown name fails with
// "acción desconocida".
base::Status run_quick_action(platform::Platform& platform, std::string_view name);

// Win down, the key down, the key up, Win up, in one SendInput; the number of events accepted.
int send_win_chord(platform::Input& input, std::uint16_t vk);
// Starts explorer with `target` as its one argument, without a console window or waiting.
base::Status open_with_explorer(platform::Processes& processes, const std::string& target);

// Opens the setting shortcutName, trimmed, through Explorer; blank fails with
// "Elige primero qué abrirá el botón (pestaña Isla)".
base::Status notch_shortcut(shell::Shell& shell, platform::Processes& processes);

}  // namespace isla
