// The settings record: every user setting in one flat record, its defaults, copy and value rules.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"

namespace state {

using base::Json;

// What config.json holds for one secret: `text` is the protected form of the plain value `of`.
// With `of` empty and `text` set, the file's protected text could not be opened for this user;
// it is kept so that the next save writes it back unchanged instead of erasing it.
struct Sealed {
  std::string of;
  std::string text;

  bool kept_unreadable() const { return of.empty() && !text.empty(); }
  bool operator==(const Sealed&) const = default;
};

// One desktop widget placed by the user. The core stores and returns it; the pages interpret it.
struct WidgetItem {
  std::string id;
  std::string kind;
  double x = 0;
  double y = 0;
  std::string size;
  std::optional<std::string> text;
  std::optional<std::string> tz;
  // Any JSON value; objects inside are held with their keys in byte order.
  std::optional<Json> opts;
  // The protected form of the service key in opts.key (never sent to a page).
  Sealed key_seal;

  bool operator==(const WidgetItem&) const = default;
};

// The widget's service key: the text member `key` of an `opts` object, if there is one.
const std::string* widget_service_key(const WidgetItem& w);
std::string* widget_service_key(WidgetItem& w);

struct Config {
  std::map<std::string, std::string> assignments;  // monitor index as decimal text -> item id
  bool pause_on_battery = true;
  bool sound = false;
  float volume = 0.5f;
  std::string fit = "cover";
  bool paused_all = false;
  std::uint32_t scene_fps = 30;
  std::vector<std::string> favorites;
  bool rotate_enabled = false;
  std::uint32_t rotate_minutes = 30;
  bool rotate_shuffle = true;
  bool rotate_favorites = false;
  bool isla = true;
  std::string isla_style = "auto";
  bool isla_sides = true;
  bool isla_fs_hide = true;
  bool clip_history = false;
  std::string wall_quality = "auto";
  std::string notch_left = "clock";
  std::string notch_right = "battery";
  std::string shortcut_name;
  bool notif_mirror = false;
  bool notif_silence = true;
  bool autostart = false;
  std::string taskbar = "off";
  std::string taskbar_color;
  bool dock = false;
  std::vector<std::string> dock_pinned;
  bool dock_seeded = false;
  std::uint32_t dock_size = 52;
  bool dock_magnify = true;
  std::string dock_autohide = "smart";
  bool dock_mac_icons = true;
  bool dock_glass_icons = false;
  std::string dock_position = "bottom";
  float dock_mag = 1.8f;
  std::string dock_tint = "auto";
  std::string ai_preset = "gemini";
  std::string ai_key;  // secret: only the main window sees it, config.json holds it protected
  std::string ai_model;
  bool hide_taskbar = false;
  bool desktop_mac_icons = false;
  bool control_center = false;
  bool menu_bar = false;
  bool glass = false;
  float glass_level = 0.5f;
  std::vector<std::string> widgets;
  std::string weather_city;
  std::string widgets_side = "right";
  std::vector<WidgetItem> widget_layout;
  bool widgets_grid = true;
  std::string lang;

  Sealed ai_key_seal;  // the protected form of ai_key (never sent to a page)

  bool operator==(const Config&) const = default;
};

Config default_config();
Config clone_config(const Config& c);

// The value rules the settings command forces on a stored record: ranges clamped,
// `dockPosition` limited to its three values. A NaN takes its key's default.
void normalise_config(Config& c);

// The keys that other commands own (Field::owned), taken from the stored record whatever the
// page sent: assignments, favorites, taskbar, taskbarColor, dockPinned, dockSeeded,
// desktopMacIcons, widgetLayout and lang. Also carries the stored protected AI key over: it is
// written again while the page sent the same key (or none while the stored one is a kept
// unreadable one), and stays in the file while a new key cannot be protected.
void keep_owned_keys(Config& incoming, const Config& stored);

// ---- the 52 keys, in their one fixed order

using FieldRef = std::variant<bool Config::*, std::uint32_t Config::*, float Config::*, std::string Config::*,
                              std::vector<std::string> Config::*, std::map<std::string, std::string> Config::*,
                              std::vector<WidgetItem> Config::*>;

// The values the settings command holds a numeric key to (see normalise_config).
struct Range {
  double lo;
  double hi;
};

// Bounds of texts and lists that no real use comes near (bounds.h applies them).
inline constexpr std::size_t kMaxTextBytes = 2048;   // a text, a path, a web address
inline constexpr std::size_t kMaxWordBytes = 256;    // an id, a kind, a time zone, a monitor index
inline constexpr std::size_t kMaxWidgets = 256;      // the placed widgets
inline constexpr std::size_t kMaxNoteBytes = 8192;   // a notes widget's text
inline constexpr std::size_t kMaxOptsBytes = 4096;   // a widget's options, written compact

struct Field {
  std::string_view name;  // the JSON key
  FieldRef ref;
  std::optional<Range> range = std::nullopt;
  std::size_t max_items = 0;              // a list's or the map's bound on its entries
  std::size_t max_bytes = kMaxTextBytes;  // a text's bound, or each entry's of a list or the map
  bool owned = false;                     // changed by its own commands, never by the settings command
};

inline constexpr std::size_t kFieldCount = 52;
const std::array<Field, kFieldCount>& config_fields();

// The index of the key named exactly `name`, or nothing for any other name.
std::optional<std::size_t> settings_field_index(std::string_view name);

// A float key's value as a record may hold it: an infinity (a number read beyond the 32-bit
// range) takes the nearer end of the key's range, a NaN the key's default; written as null,
// either would make the record unreadable. `clamp` also brings finite values into the range.
float float_key_value(const Field& f, float v, bool clamp);

}  // namespace state
