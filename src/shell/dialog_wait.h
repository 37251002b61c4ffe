// Waiting for a native file dialog from a task thread.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "shell/shell.h"

namespace shell {

// Shows the open-file dialog and blocks the calling thread until it closes: the chosen paths,
// or none when it was cancelled (a dialog dropped unanswered counts as cancelled). Never call it
// on the event-loop thread, which answers the dialog.
std::optional<std::vector<std::filesystem::path>> wait_for_open_files(Shell& shell, OpenDialog dialog);

}  // namespace shell
