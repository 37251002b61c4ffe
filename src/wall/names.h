// Text rules of the library: display names made from file names, upper-casing of a first
// letter, white space, and cutting a name to a number of characters.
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

// The text with its first character in full Unicode upper case (which may be more than one).
std::string upper_first(std::string_view text);

// The pieces of the text between runs of Unicode white space.
std::vector<std::string_view> split_unicode_space(std::string_view text);

// The first `n` Unicode scalar values of UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t n);

}  // namespace wall
