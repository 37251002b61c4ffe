// UTF-16 text as the system's own interfaces give it, and back.
#pragma once

#include <string>
#include <string_view>

namespace base {

// UTF-8 with every unpaired surrogate replaced by U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);
// UTF-16 of UTF-8 text; bytes that are not valid UTF-8 become U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

}  // namespace base
