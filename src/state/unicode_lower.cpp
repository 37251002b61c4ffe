/*
 * Lowers UTF-8 text in one pass. ASCII bytes are handled directly; a longer sequence is decoded to
 * a code point, looked up in a table of ranges and encoded again. Bytes that do not form a
 * sequence are copied through, so arbitrary input is accepted.
 */
#include "state/unicode_lower.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace state {
namespace {

// Every `stride`-th code point from first to last moves by delta. With first 0x100, stride 2 and
// delta 1, 0x102 becomes 0x103 and 0x101 stays.
struct Range {
  std::uint32_t first;
  std::uint32_t last;
  std::int32_t delta;
  std::uint32_t stride;
};

constexpr Range kRanges[] = {
#include "state/unicode_lower_table.inc"
};

char32_t lower_cp(char32_t cp) {
  // Finds the first range that starts after cp, so the one before it is the only candidate. This
  // needs the table sorted by `first`, with no overlaps.
  auto it = std::upper_bound(std::begin(kRanges), std::end(kRanges), static_cast<std::uint32_t>(cp),
                             [](std::uint32_t v, const Range& r) { return v < r.first; });
  if (it == std::begin(kRanges)) return cp;
  const Range& r = *std::prev(it);
  if (cp > r.last || (cp - r.first) % r.stride != 0) return cp;
  return static_cast<char32_t>(static_cast<std::int64_t>(cp) + r.delta);
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string to_lower_full(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
      ++i;
      continue;
    }
    // The lead byte's high bits give the length; 0 marks a byte that cannot start a sequence.
    const std::size_t len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len != 0 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc >> 6) == 0x2;
      // Each continuation byte adds six bits: C3 89 starts as 3 and becomes (3 << 6) | 9 = 0xC9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Only one byte is copied before decoding starts again, so a broken sequence does not swallow
    // a letter that follows it.
    if (!ok) {
      out += s[i++];
      continue;
    }
    // Handled apart because the result is two code points, which a single delta cannot express; it
    // also grows from two bytes to three.
    if (cp == 0x130) {
      out += "i\xCC\x87";  // İ: i followed by a combining dot above
    } else {
      append_utf8(out, lower_cp(cp));
    }
    i += len;
  }
  return out;
}

}  // namespace state
