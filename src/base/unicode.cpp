/*
 * Decodes, checks and writes UTF-8, and builds trimming, splitting, counting and case mapping on
 * that. Most functions walk the text by the length utf8_decode() returns. It reports a malformed
 * byte as that byte's value with length 1, so length 1 with a value of 0x80 or more marks bad
 * input, and callers that must tell the two apart test for this pair. Case and letter lookups are
 * searches in tables. The functions that return views point into the caller's text, which must
 * outlive them.
 */
#include "base/unicode.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

namespace base {
namespace {

// Covers first, first + stride and so on up to last, each mapped by adding delta. With first
// 0x100, stride 2 and delta 1, 0x102 maps to 0x103, while 0x103 itself is not covered.
struct CaseRange {
  std::uint32_t first, last;
  std::int32_t delta;
  std::uint32_t stride;
};
// mapped ends with a 0, which is where upper_first() stops reading.
struct CaseMulti {
  std::uint32_t cp;
  const char32_t* mapped;
};
#include "base/unicode_lower_table.inc"
#include "base/unicode_upper_table.inc"

constexpr std::pair<char32_t, char32_t> kAlnum[] = {
#include "base/unicode_alnum_table.inc"
};

// The single-code-point mapping of `cp` in a table of ranges sorted by first code point.
template <std::size_t N>
std::optional<char32_t> mapped(const CaseRange (&table)[N], char32_t cp) {
  // Finds the first range that starts after cp; the range before it is then the only one that can
  // hold cp, as long as the ranges do not overlap.
  auto it = std::upper_bound(std::begin(table), std::end(table), static_cast<std::uint32_t>(cp),
                             [](std::uint32_t v, const CaseRange& r) { return v < r.first; });
  if (it == std::begin(table)) return std::nullopt;
  const CaseRange& r = *std::prev(it);
  if (cp > r.last || (cp - r.first) % r.stride != 0) return std::nullopt;
  // Signed arithmetic, since delta may be negative.
  return static_cast<char32_t>(static_cast<std::int64_t>(cp) + r.delta);
}

}  // namespace

bool is_unicode_alnum(char32_t cp) {
  // The same search as in mapped(), but both ends of a pair belong to it.
  const auto* it = std::upper_bound(std::begin(kAlnum), std::end(kAlnum), cp,
                                    [](char32_t c, const std::pair<char32_t, char32_t>& r) { return c < r.first; });
  return it != std::begin(kAlnum) && cp <= std::prev(it)->second;
}

std::pair<char32_t, std::size_t> utf8_decode(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  // The leading bits give the sequence length; 0 stands for a stray continuation byte or an
  // impossible first byte.
  const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len <= 1 || len > s.size()) return {c, 1};
  // Keeps the payload bits of the first byte; each later byte adds six. C3 A9 gives (0x03 << 6) |
  // 0x29 = 0xE9.
  char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[k]);
    if ((cc >> 6) != 0x2) return {c, 1};
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Indexed by len, the smallest code point that needs that many bytes. C0 AF would decode to
  // 0x2F, below 0x80, and is refused as overlong.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return {c, 1};
  return {cp, len};
}

bool is_valid_utf8(std::string_view s) {
  while (!s.empty()) {
    const auto [cp, len] = utf8_decode(s);
    if (len == 1 && cp >= 0x80) return false;
    s.remove_prefix(len);
  }
  return true;
}

std::string utf8_lossy(std::string_view s) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += s[i++];
      continue;
    }
    std::size_t need = 0;
    // The bounds for the next continuation byte. Only the second byte can have narrower ones:
    // after E0 and F0 they shut out overlong forms, after ED surrogates, after F4 values above
    // 0x10FFFF. The loop widens them again after that byte.
    unsigned char lo = 0x80, hi = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
      need = 1;
    } else if (c >= 0xe0 && c <= 0xef) {
      need = 2;
      if (c == 0xe0) lo = 0xa0;
      if (c == 0xed) hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      need = 3;
      if (c == 0xf0) lo = 0x90;
      if (c == 0xf4) hi = 0x8f;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t seen = 0;
    while (seen < need && j < s.size()) {
      const auto cc = static_cast<unsigned char>(s[j]);
      if (cc < lo || cc > hi) break;
      lo = 0x80;
      hi = 0xbf;
      ++j;
      ++seen;
    }
    if (seen == need) {
      out.append(s.substr(i, j - i));
    } else {
      out += kReplacement;
    }
    // The byte that broke a sequence is not consumed but examined next: E2 82 41 becomes one
    // U+FFFD followed by "A".
    i = j;
  }
  return out;
}

// Expects a Unicode scalar value; surrogates and values above 0x10FFFF are not tested for here.
void utf8_append(std::string& out, char32_t cp) {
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

bool is_unicode_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

std::string_view trim_unicode_space(std::string_view s) {
  while (!s.empty()) {
    const auto [cp, len] = utf8_decode(s);
    // Without the second test a malformed lone byte 85 or A0 would pass for the white space U+0085
    // or U+00A0.
    if (!is_unicode_space(cp) || (len == 1 && cp >= 0x80)) break;
    s.remove_prefix(len);
  }
  // From the end: a white-space character is at most three bytes long.
  for (bool again = true; again && !s.empty();) {
    again = false;
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
      const auto [cp, len] = utf8_decode(s.substr(s.size() - n));
      // len == n makes sure the character ends exactly at the end of the text. For U+3000 (E3 80
      // 80) the last one and two bytes decode as malformed, and only n = 3 matches.
      if (len == n && is_unicode_space(cp) && !(len == 1 && cp >= 0x80)) {
        s.remove_suffix(n);
        again = true;
        break;
      }
    }
  }
  return s;
}

std::vector<std::string_view> split_unicode_space(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0, i = 0;
  while (i < text.size()) {
    const auto [cp, len] = utf8_decode(text.substr(i));
    if (is_unicode_space(cp) && !(len == 1 && cp >= 0x80)) {
      // Nothing lies between two adjacent spaces or before a leading one, so no empty piece is
      // added.
      if (i > start) out.push_back(text.substr(start, i - start));
      start = i + len;
    }
    i += len;
  }
  if (text.size() > start) out.push_back(text.substr(start));
  return out;
}

std::string_view first_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  // A malformed byte counts as one character, and a text shorter than n comes back whole.
  for (std::size_t k = 0; k < n && i < text.size(); ++k) i += utf8_decode(text.substr(i)).second;
  return text.substr(0, i);
}

std::string to_lower_full(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    // ASCII, nearly every key and path, without the table.
    if (const auto c = static_cast<unsigned char>(s[i]); c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
      ++i;
      continue;
    }
    const auto [cp, len] = utf8_decode(s.substr(i));
    if (len == 1 && cp >= 0x80) {
      out += s[i++];  // not UTF-8: kept as it is
      continue;
    }
    // Handled apart because the range table can yield only one code point.
    if (cp == 0x130)
      out += "i\xCC\x87";  // İ: i followed by a combining dot above
    else
      utf8_append(out, mapped(kLowerRanges, cp).value_or(cp));
    i += len;
  }
  return out;
}

std::string upper_first(std::string_view text) {
  if (text.empty()) return {};
  const auto [cp, len] = utf8_decode(text);
  std::string out;
  if (len > 1 || cp < 0x80) {
    // Mappings to several characters are tried first; the single mapping is looked up only when
    // none applies.
    for (const auto& m : kUpperMulti)
      if (m.cp == cp) {
        for (const char32_t* u = m.mapped; *u; ++u) utf8_append(out, *u);
        break;
      }
    if (out.empty())
      if (auto up = mapped(kUpperRanges, cp)) utf8_append(out, *up);
  }
  // No mapping, or a malformed first byte: the original bytes stay.
  if (out.empty()) out.assign(text.substr(0, len));
  out.append(text.substr(len));
  return out;
}

}  // namespace base
