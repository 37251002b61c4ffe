// The naming rule of events, and event names checked against it where they are written.
#pragma once

#include <cstddef>
#include <string_view>

namespace state {

namespace event_name_detail {

// The code point starting at s[i] and its length in `len`; 0 in `len` for bytes that are not UTF-8.
constexpr char32_t decode(std::string_view s, std::size_t i, std::size_t& len) {
  const auto c = static_cast<unsigned char>(s[i]);
  len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (i + len > s.size()) len = 0;
  if (len == 0) return 0;
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc >> 6) != 0x2) {
      len = 0;
      return 0;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) len = 0;
  return cp;
}

// Outside ASCII, the blocks of spaces, punctuation and symbols are refused; the rest are taken
// as letters or digits of their scripts.
constexpr bool non_ascii_word_char(char32_t cp) {
  if (cp < 0xC0) return cp == 0xAA || cp == 0xB5 || cp == 0xBA;
  if (cp == 0xD7 || cp == 0xF7) return false;
  if (cp >= 0x2000 && cp <= 0x2BFF) return false;  // punctuation, symbols, arrows, shapes
  if (cp >= 0x3000 && cp <= 0x3004) return false;  // ideographic space and punctuation
  if (cp >= 0x3008 && cp <= 0x3020) return false;
  if (cp >= 0xFE30 && cp <= 0xFE6F) return false;  // compatibility and small forms
  if (cp >= 0xFF00 && cp <= 0xFF0F) return false;  // fullwidth punctuation
  if (cp >= 0xFF1A && cp <= 0xFF20) return false;
  if (cp >= 0xFFF0) return cp >= 0x10000 && (cp & 0xFFFE) != 0xFFFE;
  return true;
}

}  // namespace event_name_detail

// Letters and digits (of any script), '-', '/', ':' and '_'; not empty.
constexpr bool valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '/' || c == ':' || c == '_';
      if (!ok) return false;
      ++i;
      continue;
    }
    std::size_t len = 0;
    const char32_t cp = event_name_detail::decode(name, i, len);
    if (len == 0 || !event_name_detail::non_ascii_word_char(cp)) return false;
    i += len;
  }
  return true;
}

// An event's name, a literal checked against the naming rule when it is compiled: a name that
// breaks the rule does not build, so no emit can fail on its name.
class EventName {
 public:
  consteval EventName(const char* name) : name_(name) {
    if (!valid_event_name(name_)) throw "an event name has characters that event names cannot have";
  }
  constexpr operator std::string_view() const { return name_; }

 private:
  std::string_view name_;
};

}  // namespace state
