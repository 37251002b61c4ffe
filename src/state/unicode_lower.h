// Unicode full lower-case mapping of UTF-8 text (bytes that are not UTF-8 are kept as they are).
#pragma once

#include <string>
#include <string_view>

namespace state {

std::string to_lower_full(std::string_view text);

}  // namespace state
