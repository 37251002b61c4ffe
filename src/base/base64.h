// Standard base64: the RFC 4648 alphabet, with padding.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

std::string encode_base64(std::span<const std::uint8_t> bytes);
std::string encode_base64(std::string_view bytes);

// White space at the end is ignored. Anything else that is not canonical base64 (a wrong
// length, a misplaced or missing "=", bits left over in the last digit) is an error.
Result<std::string> decode_base64(std::string_view text);

}  // namespace base
