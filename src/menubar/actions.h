// What the menu bar's rows do: shortcut keys sent to the application in front, window actions
// on its recorded window, quitting and force-quitting it, and the system's places and actions.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace menubar {

// Virtual-key codes, in the order they go down.
using KeyChord = std::vector<std::uint16_t>;

inline constexpr std::uint16_t kVkOemPlus = 0xBB;
inline constexpr std::uint16_t kVkOemMinus = 0xBD;
inline constexpr std::uint16_t kVkF1 = 0x70;
inline constexpr std::uint16_t kVkF5 = 0x74;
inline constexpr std::uint16_t kVkF11 = 0x7A;

// [Control, key].
KeyChord ctrl_key_chord(std::uint16_t key);
// Every key down in order, then every key up in reverse order.
std::vector<platform::InputEvent> chord_inputs(const KeyChord& chord);

// What the actions need of the running program.
struct Host {
  std::function<void()> quit;       // this program quits
  std::function<void()> show_main;  // the main window restored, shown and focused
  std::function<void(std::chrono::milliseconds)> wait;  // the pause after bringing an application forward
};

// Runs the action of that exact name; "acción desconocida" for any other. Shortcut keys go only
// to the recorded application once it is really in front; otherwise nothing is sent and the
// error says so.
base::Status menubar_do(shell::Shell& shell, platform::Platform& platform, const Host& host, const std::string& action);

}  // namespace menubar
