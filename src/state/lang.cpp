#include "state/lang.h"

#include <atomic>

namespace state {
namespace {

std::atomic<std::uint8_t> g_ui_lang{static_cast<std::uint8_t>(UiLang::kEnglish)};

// Length of the Unicode white-space character that `s` begins with, 0 for none.
std::size_t space_at_start(std::string_view s) {
  if (s.empty()) return 0;
  const auto c0 = static_cast<unsigned char>(s[0]);
  if (c0 == ' ' || (c0 >= 0x09 && c0 <= 0x0D)) return 1;
  if (s.size() >= 2 && c0 == 0xC2) {
    const auto c1 = static_cast<unsigned char>(s[1]);
    if (c1 == 0x85 || c1 == 0xA0) return 2;  // U+0085, U+00A0
  }
  if (s.size() >= 3) {
    const auto c1 = static_cast<unsigned char>(s[1]), c2 = static_cast<unsigned char>(s[2]);
    if (c0 == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;  // U+1680
    if (c0 == 0xE2 && c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF))
      return 3;                                             // U+2000..200A, 2028, 2029, 202F
    if (c0 == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
    if (c0 == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;  // U+3000
  }
  return 0;
}

// Length of the Unicode white-space character that `s` ends with, 0 for none.
std::size_t space_at_end(std::string_view s) {
  for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n)
    if (space_at_start(s.substr(s.size() - n)) == n) return n;
  return 0;
}

}  // namespace

UiLang ui_lang() { return static_cast<UiLang>(g_ui_lang.load(std::memory_order_relaxed)); }

void set_ui_lang(UiLang lang) { g_ui_lang.store(static_cast<std::uint8_t>(lang), std::memory_order_relaxed); }

std::string_view lang_code(UiLang lang) {
  switch (lang) {
    case UiLang::kSpanish: return "es";
    case UiLang::kFrench: return "fr";
    default: return "en";
  }
}

std::string_view trim_unicode_space(std::string_view s) {
  while (std::size_t n = space_at_start(s)) s.remove_prefix(n);
  while (std::size_t n = space_at_end(s)) s.remove_suffix(n);
  return s;
}

std::string_view lang_code_of(std::string_view text) {
  text = trim_unicode_space(text);
  if (text.size() < 2) return "en";
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const char a = lower(text[0]), b = lower(text[1]);
  if (a == 'e' && b == 's') return "es";
  if (a == 'f' && b == 'r') return "fr";
  return "en";
}

std::string_view resolve_lang(std::string_view setting, platform::Files& files) {
  std::string windows;
  std::string_view source = setting;
  if (trim_unicode_space(setting).empty() || setting == "auto") {
    // The primary language of the Windows display language ("es-MX" -> "es"); others are none.
    const std::string locale = files.ui_language();
    std::string primary = locale.substr(0, locale.find_first_of("-_"));
    for (char& c : primary)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (primary == "en" || primary == "es" || primary == "fr") windows = primary;
    source = windows;
  }
  const std::string_view code = lang_code_of(source);
  set_ui_lang(code == "es" ? UiLang::kSpanish : code == "fr" ? UiLang::kFrench : UiLang::kEnglish);
  return code;
}

std::string_view pick_text(const TextTriple& t) {
  switch (ui_lang()) {
    case UiLang::kSpanish: return t.es;
    case UiLang::kFrench: return t.fr;
    default: return t.en;
  }
}

std::string pick_text(const TextTriple& t, std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  const std::string_view text = pick_text(t);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t close = text[i] == '{' ? text.find('}', i + 1) : std::string_view::npos;
    if (close != std::string_view::npos) {
      const std::string_view name = text.substr(i + 1, close - i - 1);
      bool put = false;
      for (const auto& [k, v] : values)
        if (k == name) {
          out += v;
          put = true;
          break;
        }
      if (put) {
        i = close + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace state
