// The sim's shortcut files: a small JSON object in place of the shell-link format,
//   {"target": "Program Files/App/app.exe", "arguments": "", "icon": "", "iconIndex": 0}
// Relative paths are on the sim's drive; absolute ones are kept as they are.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "base/result.h"
#include "platform/devices.h"

namespace sim {

// Fails when the file is missing, too large or not a shortcut.
base::Result<platform::ShortcutInfo> read_shortcut_file(const std::filesystem::path& root, const std::filesystem::path& lnk);
// What a shortcut file of the sim holds.
std::string shortcut_file_text(const platform::ShortcutInfo& info);
// Writes the paths as given, creating the folder.
base::Status write_shortcut_file(const std::filesystem::path& lnk, const platform::ShortcutInfo& info);

// The file a shortcut takes its picture from, as the shell draws it: its icon location when it
// has one, else its target; nothing when the shortcut cannot be read or names neither.
std::optional<std::filesystem::path> shortcut_icon_source(const std::filesystem::path& root,
                                                          const std::filesystem::path& lnk);

struct Core;

// A loaded shortcut whose icon location can be changed and saved. Saving needs the file opened
// writable, and, in a folder only administrators may change, an elevated process; every save is
// journalled ("save_shortcut") and can be made to fail (fail point "save_shortcut").
std::unique_ptr<platform::ShellLink> load_shortcut_link(Core& core, const std::filesystem::path& lnk, bool writable,
                                                        bool elevated);

}  // namespace sim
