// What the dock and the menu bar do to other applications' windows: bring one to the front,
// minimise, maximise or close it, or end the process that owns it.
#pragma once

#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace dock {

// Restores a minimised window and asks for the foreground, once more after an Alt tap when
// refused; true when the window is in front.
bool activate_window(platform::Platform& platform, platform::Hwnd hwnd);

// "close" posts WM_CLOSE, "minimize" minimises, "maximize" maximises a normal window and restores
// a maximised one; other names do nothing.
void window_action(platform::Platform& platform, platform::Hwnd hwnd, std::string_view action);

// Posts WM_CLOSE to each window.
void close_window(platform::Platform& platform, const std::vector<platform::Hwnd>& windows);

// Ends the process and its tree through taskkill. Refuses this process and the desktop shell's
// (the owner of the desktop and the taskbar) without starting anything.
base::Status force_quit_process(platform::Platform& platform, platform::Pid pid);

// Ends the process `hwnd` counts for (window_app_pid: for a hosted application's frame the
// hosted process, not the frame host), as force_quit_process; fails when it is no window.
base::Status force_quit_window(platform::Platform& platform, platform::Hwnd hwnd);

// Adds no-activate and tool-window to the extended style of the window `label`, keeping its other
// bits; nothing when it has no native window.
void set_noactivate_toolwindow(shell::Shell& shell, platform::Windows& windows, std::string_view label);
// Whether the window `label` has both already (or has no native window): nothing to add.
bool has_noactivate_toolwindow(shell::Shell& shell, platform::Windows& windows, std::string_view label);

}  // namespace dock
