/*
 * Holds the process-wide UI language in one atomic byte and picks message texts by it.
 * resolve_lang reduces the setting, or the system's display language, to one of three codes and
 * stores the matching value, which both pick_text forms then read through ui_lang. A text picked
 * earlier does not follow a later switch.
 */
#include "state/lang.h"

#include <atomic>

#include "base/unicode.h"

namespace state {
namespace {

std::atomic<std::uint8_t> g_ui_lang{static_cast<std::uint8_t>(UiLang::kEnglish)};

// Trimmed, ASCII capitals lowered, judged by its first two bytes: "es", "fr", else "en".
std::string_view lang_code_of(std::string_view text) {
  text = base::trim_unicode_space(text);
  // Shorter text has no second byte to read. "FR_ca" gives "fr", while "Spanish" gives "en", as it
  // begins with "sp".
  if (text.size() < 2) return "en";
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const char a = lower(text[0]), b = lower(text[1]);
  if (a == 'e' && b == 's') return "es";
  if (a == 'f' && b == 'r') return "fr";
  return "en";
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

std::string_view resolve_lang(std::string_view setting, platform::Files& files) {
  // Declared outside the branch because `source` may view it until the code is found.
  std::string windows;
  std::string_view source = setting;
  if (base::trim_unicode_space(setting).empty() || setting == "auto") {
    // The primary language of the Windows display language ("es-MX" -> "es"); others are none.
    const std::string locale = files.ui_language();
    std::string primary = locale.substr(0, locale.find_first_of("-_"));
    for (char& c : primary)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // The whole primary part must match, since lang_code_of looks at two bytes only: "frr-DE"
    // leaves `windows` empty and ends as "en".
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
    // A brace with no close, or around an unlisted name, is copied as a plain character and the
    // scan goes on right after it. Values put in are not scanned again.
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
