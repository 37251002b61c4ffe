// Display names of the library made from file names (the Unicode rules are in base/unicode.h).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wall {

// The display name of an imported file or folder: its stem with "_", "-" and "." as blanks,
// white space collapsed, the first character upper-cased; "Fondo" when nothing is left.
std::string title_from_file_name(const std::filesystem::path& path);

}  // namespace wall
