#include "wall/names.h"

#include <algorithm>
#include <cstdint>

namespace wall {
namespace {

struct UpperRange {
  std::uint32_t first, last;
  std::int32_t delta;
  std::uint32_t stride;
};
struct UpperMulti {
  std::uint32_t cp;
  const char32_t* upper;
};
#include "wall/unicode_upper_table.inc"

// The code point at the start of `s` and its length in bytes; a byte that does not start valid
// UTF-8 counts as itself, one byte long.
std::pair<char32_t, std::size_t> decode(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len <= 1 || len > s.size()) return {c, 1};
  char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[k]);
    if ((cc >> 6) != 0x2) return {c, 1};
    cp = (cp << 6) | (cc & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return {c, 1};
  return {cp, len};
}

void encode(char32_t cp, std::string& out) {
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

bool is_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

}  // namespace

std::string upper_first(std::string_view text) {
  if (text.empty()) return {};
  const auto [cp, len] = decode(text);
  std::string out;
  bool mapped = false;
  if (len > 1 || cp < 0x80) {
    for (const auto& m : kUpperMulti)
      if (m.cp == cp) {
        for (const char32_t* u = m.upper; *u; ++u) encode(*u, out);
        mapped = true;
        break;
      }
    if (!mapped)
      for (const auto& r : kUpperRanges) {
        if (cp < r.first) break;
        if (cp <= r.last && (cp - r.first) % r.stride == 0) {
          encode(static_cast<char32_t>(static_cast<std::int64_t>(cp) + r.delta), out);
          mapped = true;
          break;
        }
      }
  }
  if (!mapped) out.assign(text.substr(0, len));
  out.append(text.substr(len));
  return out;
}

std::vector<std::string_view> split_unicode_space(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0, i = 0;
  while (i < text.size()) {
    const auto [cp, len] = decode(text.substr(i));
    if (is_space(cp)) {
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
  for (std::size_t k = 0; k < n && i < text.size(); ++k) i += decode(text.substr(i)).second;
  return text.substr(0, i);
}

std::string title_from_file_name(const std::filesystem::path& path) {
  // A folder given with a trailing separator is named after the folder.
  const std::filesystem::path p = path.filename().empty() && path.has_parent_path() ? path.parent_path() : path;
  // stem() keeps a name whose only dot is its first character whole (".config").
  std::string base = p.stem().string();
  if (base.empty()) base = p.filename().string();
  std::replace_if(base.begin(), base.end(), [](char c) { return c == '_' || c == '-' || c == '.'; }, ' ');
  std::string joined;
  for (auto piece : split_unicode_space(base)) {
    if (!joined.empty()) joined += ' ';
    joined += piece;
  }
  if (joined.empty()) return "Fondo";
  return upper_first(joined);
}

}  // namespace wall
