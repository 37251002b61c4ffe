// The sim's shortcut files: a small JSON object in place of the shell-link format,
//   {"target": "Program Files/App/app.exe", "arguments": "", "icon": "", "iconIndex": 0}
// Relative paths are on the sim's drive; absolute ones are kept as they are.
#pragma once

#include <filesystem>

#include "base/result.h"
#include "platform/devices.h"

namespace sim {

// Fails when the file is missing, too large or not a shortcut.
base::Result<platform::ShortcutInfo> read_shortcut_file(const std::filesystem::path& root, const std::filesystem::path& lnk);
// Writes the paths as given, creating the folder.
base::Status write_shortcut_file(const std::filesystem::path& lnk, const platform::ShortcutInfo& info);

}  // namespace sim
