// The control-centre window's three small commands: the page's zone report, keyboard focus for
// typing a Wi-Fi password, and the settings view or a quick system action.
#pragma once

#include <optional>
#include <string_view>

#include "base/json_args.h"
#include "base/result.h"

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace control {

// Replaces both zones.
void control_hit(shell::Shell& shell, const base::HitRect& pill, const std::optional<base::HitRect>& panel);
// Makes the window focusable and gives it the focus, or makes it not focusable; nothing without
// the window, and the window calls' errors are dropped.
void control_focus(shell::Shell& shell, platform::Platform& platform, bool on);
// "settings" brings the main window back on its dock view; any other name is a quick action.
base::Status control_action(shell::Shell& shell, platform::Platform& platform, std::string_view name);

}  // namespace control
