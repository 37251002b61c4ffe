#include "state/events.h"

#include <optional>

#include "state/settings_json.h"

namespace state {
namespace {

// The code point starting at s[i] and its length; nullopt for bytes that are not UTF-8.
std::optional<std::pair<char32_t, std::size_t>> decode(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) return std::nullopt;
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc >> 6) != 0x2) return std::nullopt;
    cp = (cp << 6) | (cc & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return std::nullopt;
  return std::make_pair(cp, len);
}

// Outside ASCII, the blocks of spaces, punctuation and symbols are refused; the rest are taken
// as letters or digits of their scripts.
bool non_ascii_word_char(char32_t cp) {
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

base::Status bad_name(std::string_view name) {
  return base::err("the event name `" + std::string(name) + "` has characters an event name cannot have");
}

}  // namespace

const std::array<EventTarget, 31>& all_events() {
  static const std::array<EventTarget, 31> events{{
      {event::kConfig, ""},          {event::kLang, ""},          {event::kUpdate, ""},
      {event::kUpdateProgress, ""},  {event::kStatus, "main"},    {event::kState, "wall-"},
      {event::kLoad, "wall-"},       {event::kOptimized, ""},     {event::kToast, "main"},
      {event::kGoto, "main"},        {event::kMedia, ""},         {event::kIslaMedia, "isla"},
      {event::kIslaPower, "isla"},   {event::kIslaAlert, "isla"}, {event::kIslaStyle, "isla"},
      {event::kIslaConvert, "isla"}, {event::kIslaFiles, "isla"}, {event::kIslaDevice, "isla"},
      {event::kIslaWeather, "isla"}, {event::kIslaVisible, "isla"}, {event::kIslaHover, "isla"},
      {event::kDockState, "dock"},   {event::kDockVisible, "dock"}, {event::kDockHover, "dock"},
      {event::kControlVisible, "control"}, {event::kControlHover, "control"},
      {event::kMenubarVisible, "menubar"}, {event::kMenubarHover, "menubar"},
      {event::kMenubarApp, "menubar"},     {event::kSpotOpen, "spot"},
      {event::kStartOpen, "start"},
  }};
  return events;
}

bool valid_event_name(std::string_view name) {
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
    auto cp = decode(name, i);
    if (!cp || !non_ascii_word_char(cp->first)) return false;
    i += cp->second;
  }
  return true;
}

base::Status emit(shell::Shell& shell, std::string_view name, const Json& payload) {
  if (!valid_event_name(name)) return bad_name(name);
  shell.emit_all(name, payload);
  return {};
}

base::Status emit_to(shell::Shell& shell, std::string_view label, std::string_view name, const Json& payload) {
  if (!valid_event_name(name)) return bad_name(name);
  shell.emit_to(label, name, payload);
  return {};
}

base::Status emit_config(shell::Shell& shell, const Config& settings) {
  // Each version is built once, and only when a window needs it.
  std::optional<Json> full, with_widget_keys, without_keys;
  for (const std::string& label : shell.window_labels()) {
    std::optional<Json>* slot = &without_keys;
    if (label == "main")
      slot = &full;
    else if (receives_service_keys(label))
      slot = &with_widget_keys;
    if (!*slot) *slot = settings_for_window(settings, label);
    shell.emit_to(label, event::kConfig, **slot);
  }
  return {};
}

base::Status emit_update_progress(shell::Shell& shell, std::uint64_t percent) {
  return emit(shell, event::kUpdateProgress, Json(percent));
}

base::Status emit_load(shell::Shell& shell, const std::string& label, const LoadMessage& message) {
  return emit_to(shell, label, event::kLoad, load_message_json(message));
}

base::Status emit_to_main(shell::Shell& shell, std::string_view name, const std::string& message) {
  return emit_to(shell, "main", name, Json(message));
}

base::Status emit_toast(shell::Shell& shell, const std::string& message) {
  return emit_to_main(shell, event::kToast, message);
}

base::Status emit_isla_files(shell::Shell& shell, const std::vector<std::string>& paths) {
  Json list = Json::array();
  for (const auto& p : paths) list.push_back(p);
  return emit_to(shell, "isla", event::kIslaFiles, list);
}

base::Status emit_convert_progress(shell::Shell& shell, const ConvertProgress& progress) {
  return emit_to(shell, "isla", event::kIslaConvert, convert_progress_json(progress));
}

base::Status emit_dock_state(shell::Shell& shell, const DockState& state) {
  return emit_to(shell, "dock", event::kDockState, dock_state_json(state));
}

base::Status emit_flag(shell::Shell& shell, std::string_view label, std::string_view name, bool value) {
  return emit_to(shell, label, name, Json(value));
}

base::Status emit_open(shell::Shell& shell, std::string_view label, std::string_view name) {
  return emit_to(shell, label, name, Json(nullptr));
}

}  // namespace state
