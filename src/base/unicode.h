// UTF-8 and the few Unicode rules the system needs: letters and digits, white space, full case
// mappings, and counting characters. Bytes that are not valid UTF-8 are kept as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

// The code point at the start of `s` (not empty) and its length in bytes; a byte that does not
// start valid UTF-8 (overlong forms and surrogates included) counts as itself, one byte long.
std::pair<char32_t, std::size_t> utf8_decode(std::string_view s);
void utf8_append(std::string& out, char32_t cp);
// Whether the whole text is valid UTF-8.
bool is_valid_utf8(std::string_view s);
// The text with each maximal ill-formed subsequence replaced by U+FFFD (the WHATWG decoder's
// rule), so that any bytes become valid UTF-8.
std::string utf8_lossy(std::string_view s);

// Alphabetic or Numeric in the Unicode sense, in any script.
bool is_unicode_alnum(char32_t cp);
// Unicode white space (White_Space property).
bool is_unicode_space(char32_t cp);
std::string_view trim_unicode_space(std::string_view s);
// The pieces of the text between runs of white space.
std::vector<std::string_view> split_unicode_space(std::string_view text);
// The first `n` characters (Unicode scalar values) of the text.
std::string_view first_chars(std::string_view text, std::size_t n);

// Full lower-case mapping of the whole text.
std::string to_lower_full(std::string_view text);
// The text with its first character in full upper case (which may be more than one).
std::string upper_first(std::string_view text);

}  // namespace base
