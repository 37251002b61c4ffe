// The native handles of the shell's windows, and the web view's drop target on them.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "shell/shell.h"

namespace desk {

// The native handle of a shell window, 0 when the shell has none for that label.
platform::Hwnd window_hwnd(shell::Shell& shell, std::string_view label);

// The web view registers its drop target on one of its child windows only; this registers the
// same target on the others, so that files dropped anywhere on the page reach it. Runs on the
// event-loop thread, which owns the web view's windows. Failures are ignored.
void share_drop_target(shell::Shell& shell, platform::Windows& windows, std::string_view label);
// Whether share_drop_target has anything to do; only reads, so any thread may ask.
bool drop_target_needs_sharing(shell::Shell& shell, platform::Windows& windows, std::string_view label);

}  // namespace desk
