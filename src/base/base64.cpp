/*
 * Turns bytes into base64 text and back. The encoder looks up six-bit values in kDigits, and the
 * decoder uses kValues, the inverse table built from it at compile time. The decoder passes digits
 * through a small bit accumulator and emits a byte whenever eight bits are ready.
 */
#include "base/base64.h"

#include <array>

namespace base {
namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 marks whatever is outside the alphabet, including "=" and white space, so either of these
// among the digits is an error.
constexpr std::array<std::int8_t, 256> kValues = [] {
  std::array<std::int8_t, 256> v{};
  v.fill(-1);
  for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kDigits[i])] = static_cast<std::int8_t>(i);
  return v;
}();

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string encode_base64(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out += kDigits[(n >> shift) & 63];
  }
  if (const std::size_t left = bytes.size() - i; left > 0) {
    // The missing bytes count as zero. A single 0x41 gives n = 0x410000, whose first two digits
    // are both 16, hence "QQ==".
    const std::uint32_t n = bytes[i] << 16 | (left == 2 ? bytes[i + 1] << 8 : 0);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += left == 2 ? kDigits[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string encode_base64(std::string_view bytes) {
  return encode_base64(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// "QQ==" decodes to 0x41 with four zero bits left over; "QR==" leaves 0001 and is refused. Empty
// text decodes to an empty string.
Result<std::string> decode_base64(std::string_view text) {
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  if (text.size() % 4 != 0) return err("invalid base64");
  // A third "=" is not counted, stays among the digits and fails the lookup there.
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  const std::string_view digits = text.substr(0, text.size() - padding);
  std::string out;
  out.reserve(digits.size() * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : digits) {
    const int v = kValues[static_cast<unsigned char>(c)];
    if (v < 0) return err("invalid base64");
    // At most 12 bits are pending here, so the mask drops only bits already written out.
    acc = (acc << 6 | static_cast<std::uint32_t>(v)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // The last digit may carry only zero bits beyond the last byte.
  if ((acc & ((1u << bits) - 1)) != 0) return err("invalid base64");
  return out;
}

}  // namespace base
