// The setting `hideTaskbar` applied to the Windows taskbar, its toggle, and the restore that
// leaves the setting as it is.
#pragma once

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace dock {

// Hides the Windows taskbar when `dock` and `hideTaskbar` are both on and the dock window exists,
// else shows it again when this program hid it; then forgets the last applied placement.
void apply_hide_taskbar(shell::Shell& shell, platform::Platform& platform);
// Shows the taskbar again when this program hid it; the settings are not changed.
void restore_taskbar(shell::Shell& shell, platform::Platform& platform);
// Flips and saves `hideTaskbar`, applies it and announces the settings; returns the new value.
bool toggle_hide_taskbar(shell::Shell& shell, platform::Platform& platform);

}  // namespace dock
