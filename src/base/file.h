// Files written whole or not at all, and kept aside when they cannot be read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

// Writes `data` to a temporary file in the same folder, flushes it to disk and renames it over
// `path`, so a reader sees either the old or the new content, never a mix.
Status write_file_atomic(const std::filesystem::path& path, std::string_view data);

// Reads a whole file.
Result<std::string> read_file(const std::filesystem::path& path);
// Reads a whole file of at most `max_bytes`; none for a larger one, which is not read past that.
Result<std::optional<std::string>> read_file_at_most(const std::filesystem::path& path, std::uintmax_t max_bytes);

// How many copies of one file keep_aside keeps.
inline constexpr int kKeptAside = 5;

// Moves an unreadable file to "<name>.bad" so the next save cannot destroy it. The copies kept
// before move on to "<name>.bad.1" and so on, up to kKeptAside copies; the oldest beyond that is
// dropped. Returns the path it was moved to.
Result<std::filesystem::path> keep_aside(const std::filesystem::path& path);

}  // namespace base
