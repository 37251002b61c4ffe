// What the start panel's page asks for: opening an application, and the places and power
// actions of its foot. Both start programs or power the machine off, so only the panel's own
// page may ask: from any other window they are an error and nothing is hidden or started.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace spot {

// Hides the panel, then opens the application key with open_path and no arguments; the error
// is open_path's text.
base::Status start_open(shell::Shell& shell, platform::Platform& platform, std::string_view caller, const std::string& key);

// Hides the panel, then acts by the exact, case-sensitive action name: the places `pc`, `docs`,
// `down`, `pics` and `settings` through open_path; `lock`, `sleep`, `restart` and `shutdown` as
// the quick actions of the same name; `search` shows the launcher. Any other name fails with
// "acción desconocida".
base::Status start_do(shell::Shell& shell, platform::Platform& platform, std::string_view caller, std::string_view action);

}  // namespace spot
