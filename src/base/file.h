// Files written whole or not at all, and kept aside when they cannot be read.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

// Writes `data` to a temporary file in the same folder, flushes it to disk and renames it over
// `path`, so a reader sees either the old or the new content, never a mix.
Status write_file_atomic(const std::filesystem::path& path, std::string_view data);

// Reads a whole file.
Result<std::string> read_file(const std::filesystem::path& path);

// Moves an unreadable file to "<name>.bad" (replacing an older one) so the next save cannot
// destroy it. Returns the path it was moved to.
Result<std::filesystem::path> keep_aside(const std::filesystem::path& path);

}  // namespace base
