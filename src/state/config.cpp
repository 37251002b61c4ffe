/*
 * Holds the table that ties each JSON key to its Config member, and the value rules that run on
 * it. Finding a key, clamping numbers and carrying over owned keys all loop over that table, so a
 * new row is covered by them without further code. Two things stand outside it and are handled by
 * hand: the allowed words of dock_position and the seal of the AI key.
 */
#include "state/config.h"

#include <algorithm>
#include <cmath>

namespace state {

// The array's length is kFieldCount, which must grow with each new row: a row too many does not
// compile, but a row too few leaves a last entry with an empty name and a null member pointer.
const std::array<Field, kFieldCount>& config_fields() {
  static const std::array<Field, kFieldCount> fields{{
      {.name = "assignments", .ref = &Config::assignments, .max_items = 64, .max_bytes = kMaxWordBytes, .owned = true},
      {"pauseOnBattery", &Config::pause_on_battery},
      {"sound", &Config::sound},
      {"volume", &Config::volume, Range{0.0, 1.0}},
      {"fit", &Config::fit},
      {"pausedAll", &Config::paused_all},
      {"sceneFps", &Config::scene_fps, Range{15, 144}},
      {.name = "favorites", .ref = &Config::favorites, .max_items = 4096, .max_bytes = kMaxWordBytes, .owned = true},
      {"rotateEnabled", &Config::rotate_enabled},
      {"rotateMinutes", &Config::rotate_minutes, Range{1, 1440}},
      {"rotateShuffle", &Config::rotate_shuffle},
      {"rotateFavorites", &Config::rotate_favorites},
      {"isla", &Config::isla},
      {"islaStyle", &Config::isla_style},
      {"islaSides", &Config::isla_sides},
      {"islaFsHide", &Config::isla_fs_hide},
      {"clipHistory", &Config::clip_history},
      {"wallQuality", &Config::wall_quality},
      {"notchLeft", &Config::notch_left},
      {"notchRight", &Config::notch_right},
      {"shortcutName", &Config::shortcut_name},
      {"notifMirror", &Config::notif_mirror},
      {"notifSilence", &Config::notif_silence},
      {"autostart", &Config::autostart},
      {.name = "taskbar", .ref = &Config::taskbar, .owned = true},
      {.name = "taskbarColor", .ref = &Config::taskbar_color, .owned = true},
      {"dock", &Config::dock},
      {.name = "dockPinned", .ref = &Config::dock_pinned, .max_items = 256, .owned = true},
      {.name = "dockSeeded", .ref = &Config::dock_seeded, .owned = true},
      {"dockSize", &Config::dock_size, Range{24, 96}},
      {"dockMagnify", &Config::dock_magnify},
      {"dockAutohide", &Config::dock_autohide},
      {"dockMacIcons", &Config::dock_mac_icons},
      {"dockGlassIcons", &Config::dock_glass_icons},
      {"dockPosition", &Config::dock_position},
      {"dockMag", &Config::dock_mag, Range{1.1f, 2.4f}},
      {"dockTint", &Config::dock_tint},
      {"aiPreset", &Config::ai_preset},
      {"aiKey", &Config::ai_key},
      {"aiModel", &Config::ai_model},
      {"hideTaskbar", &Config::hide_taskbar},
      {.name = "desktopMacIcons", .ref = &Config::desktop_mac_icons, .owned = true},
      {"controlCenter", &Config::control_center},
      {"menuBar", &Config::menu_bar},
      {"glass", &Config::glass},
      {"glassLevel", &Config::glass_level, Range{0.0, 1.0}},
      {.name = "widgets", .ref = &Config::widgets, .max_items = kMaxWidgets, .max_bytes = kMaxWordBytes},
      {"weatherCity", &Config::weather_city},
      {"widgetsSide", &Config::widgets_side},
      {.name = "widgetLayout", .ref = &Config::widget_layout, .max_items = kMaxWidgets, .owned = true},
      {"widgetsGrid", &Config::widgets_grid},
      {.name = "lang", .ref = &Config::lang, .owned = true},
  }};
  return fields;
}

std::optional<std::size_t> settings_field_index(std::string_view name) {
  const auto& fields = config_fields();
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return i;
  return std::nullopt;
}

// The pointer leads into w.opts itself, so it holds only until opts is changed or destroyed. A key
// that is an empty text still gives a pointer; null means there is no text member at all.
const std::string* widget_service_key(const WidgetItem& w) {
  if (!w.opts || !w.opts->is_object()) return nullptr;
  auto it = w.opts->find("key");
  if (it == w.opts->end() || !it->is_string()) return nullptr;
  return &it->get_ref<const std::string&>();
}

std::string* widget_service_key(WidgetItem& w) {
  // The cast to const selects the other overload; without it this one would call itself forever.
  // Casting const away again is allowed because `w` came in as non-const.
  return const_cast<std::string*>(widget_service_key(static_cast<const WidgetItem&>(w)));
}

Config default_config() { return Config{}; }

Config clone_config(const Config& c) { return c; }

float float_key_value(const Field& f, float v, bool clamp) {
  static const Config defaults;
  // Only a float key may come in here: std::get throws for a field of another type.
  const float fallback = defaults.*std::get<float Config::*>(f.ref);
  // NaN has to be caught before the clamp, which would hand it back unchanged because every
  // comparison with it is false.
  if (std::isnan(v)) return fallback;
  if (!f.range) return std::isinf(v) ? fallback : v;
  const auto lo = static_cast<float>(f.range->lo), hi = static_cast<float>(f.range->hi);
  // An infinity is brought to an end of the range even when `clamp` is false.
  if (std::isinf(v)) return v < 0 ? lo : hi;
  // For dockMag, with its range of 1.1 to 2.4, a value of 3.0 becomes 2.4 with `clamp` and stays
  // 3.0 without it.
  return clamp ? std::clamp(v, lo, hi) : v;
}

void normalise_config(Config& c) {
  for (const Field& f : config_fields()) {
    if (!f.range) continue;
    if (auto* member = std::get_if<float Config::*>(&f.ref)) {
      c.**member = float_key_value(f, c.**member, true);
    } else if (auto* whole = std::get_if<std::uint32_t Config::*>(&f.ref)) {
      // For sceneFps, 5 becomes 15 and 500 becomes 144. A range on a field that is neither float
      // nor integer would have no effect.
      c.**whole = std::clamp(c.**whole, static_cast<std::uint32_t>(f.range->lo), static_cast<std::uint32_t>(f.range->hi));
    }
  }
  if (c.dock_position != "left" && c.dock_position != "right" && c.dock_position != "bottom") c.dock_position = "bottom";
}

// Changes `incoming` in place. The placed widgets come over as whole records, their own key seals
// included, so the AI key's seal is the only one copied separately.
void keep_owned_keys(Config& incoming, const Config& stored) {
  for (const Field& f : config_fields())
    if (f.owned) std::visit([&](auto member) { incoming.*member = stored.*member; }, f.ref);
  // The seal says which key it protects, so it is only written for that one (or, as a kept
  // unreadable one, for an empty key: the page sees such a key as empty and sends it back so).
  incoming.ai_key_seal = stored.ai_key_seal;
}

}  // namespace state
