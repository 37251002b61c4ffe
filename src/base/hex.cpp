/*
 * Converts bytes to hexadecimal text, high digit first, and back. Both to_hex forms feed
 * append_hex one byte at a time; from_hex reads digit pairs through digit_value, whose -1 marks a
 * character that is no digit.
 */
#include "base/hex.h"

namespace base {
namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void append_hex(std::string& out, std::uint8_t byte, HexCase letters) {
  const char* digits = letters == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  out += digits[byte >> 4];
  out += digits[byte & 15];
}

std::string to_hex(std::span<const std::uint8_t> bytes, HexCase letters) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) append_hex(out, b, letters);
  return out;
}

std::string to_hex(std::string_view bytes, HexCase letters) {
  return to_hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), letters);
}

std::optional<std::string> from_hex(std::string_view digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int hi = digit_value(digits[i]), lo = digit_value(digits[i + 1]);
    // One bad digit discards everything decoded so far, so no partial result comes out: "4g" gives
    // nothing, while empty input gives an empty string.
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

}  // namespace base
