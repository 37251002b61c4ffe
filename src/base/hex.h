// Bytes as hexadecimal digits, two per byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace base {

enum class HexCase { kLower, kUpper };

void append_hex(std::string& out, std::uint8_t byte, HexCase letters = HexCase::kLower);
std::string to_hex(std::span<const std::uint8_t> bytes, HexCase letters = HexCase::kLower);
std::string to_hex(std::string_view bytes, HexCase letters = HexCase::kLower);

// Either case; nothing for an odd number of digits or anything that is not a digit.
std::optional<std::string> from_hex(std::string_view digits);

}  // namespace base
