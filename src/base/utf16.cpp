/*
 * Converts between UTF-16 and UTF-8 one code point at a time, joining and splitting surrogate
 * pairs from 0x10000 up.
 */
#include "base/utf16.h"

#include "base/unicode.h"

namespace base {

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t u = text[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low_next = i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (high && low_next) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra step below skips the
      // low half.
      utf8_append(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      utf8_append(out, 0xFFFD);
    } else {
      utf8_append(out, u);
    }
  }
  return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
  // After this the decoder meets only valid sequences, so no malformed byte can turn into a
  // character of the same value.
  const std::string clean = utf8_lossy(text);
  std::u16string out;
  out.reserve(clean.size());
  for (std::string_view rest = clean; !rest.empty();) {
    const auto [cp, n] = utf8_decode(rest);
    rest.remove_prefix(n);
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

}  // namespace base
