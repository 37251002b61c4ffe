// The UI language: one process-wide value that picks every text of the core from its triple.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "platform/system.h"

namespace state {

enum class UiLang : std::uint8_t { kEnglish = 0, kSpanish = 1, kFrench = 2 };

// English until set-up resolves the setting. Read from any thread without a lock.
UiLang ui_lang();
// Only resolve_lang changes it while the system runs; tests set it directly.
void set_ui_lang(UiLang lang);

// "en", "es" or "fr".
std::string_view lang_code(UiLang lang);

// The setting `lang`: empty after trimming, or exactly "auto", follows the Windows display
// language; anything else goes through lang_code_of. Sets ui_lang and returns its code.
std::string_view resolve_lang(std::string_view setting, platform::Files& files);

// The English, Spanish and French texts of one message (format texts with {name} places when
// the message has values).
struct TextTriple {
  std::string_view en;
  std::string_view es;
  std::string_view fr;
};

// A window that goes on the primary monitor finds none.
inline constexpr TextTriple kNoDisplay{"No display", "Sin pantalla", "Aucun écran"};
// The system made no window for the label.
inline constexpr TextTriple kWindowNotCreated{"the window {label} could not be created",
                                              "no se pudo crear la ventana {label}",
                                              "la fenêtre {label} n'a pas pu être créée"};
// A page asked to change a window other than its own.
inline constexpr TextTriple kNotOwnWindow{"a window may change only itself, not {label}",
                                          "una ventana solo puede cambiarse a sí misma, no a {label}",
                                          "une fenêtre ne peut modifier qu'elle-même, pas {label}"};

// The text of the current language (English for any other value).
std::string_view pick_text(const TextTriple& t);
// The text of the UI language as an error, for a Result.
inline base::Error text_error(const TextTriple& t) { return base::err(std::string(pick_text(t))); }
// The text of the current language with each {name} of `values` put in; unknown places stay.
std::string pick_text(const TextTriple& t, std::initializer_list<std::pair<std::string_view, std::string_view>> values);

}  // namespace state
