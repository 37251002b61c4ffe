// The name the dock and the menu bar show for a path or application key: the program's own
// name from its version resource, a file's name without extension, or the shell's name of a
// folder or application. Names are kept for the whole process.
#pragma once

#include <string>

#include "platform/platform.h"
#include "shell/shell.h"

namespace dock {

// Never fails: the text itself when nothing better is known.
std::string app_display_name(shell::Shell& shell, platform::Platform& platform, const std::string& key);

}  // namespace dock
