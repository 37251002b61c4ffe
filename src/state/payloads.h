// The records that events and replies carry to the pages, and their exact JSON forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "state/item.h"

namespace state {

using base::Json;

// One screen, taken at start-up.
struct MonitorInfo {
  std::uint64_t index = 0;
  std::string name;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  double scale = 1.0;
  bool primary = false;

  bool operator==(const MonitorInfo&) const = default;
};
Json monitor_json(const MonitorInfo& m);
// The name of a screen whose device name cannot be read: "Display 2", "Pantalla 2", "Écran 2".
std::string fallback_monitor_name(std::uint64_t index);

// One screen's playback status.
struct WallStatus {
  bool playing = false;
  std::string reason = "empty";  // visible, empty, paused, battery, covered, fullscreen
  std::uint32_t visible = 100;   // uncovered share in percent, a multiple of 5

  bool operator==(const WallStatus&) const = default;
};
Json wall_statuses_json(const std::vector<WallStatus>& list);
void serialize_wall_statuses(const std::vector<WallStatus>& list, std::string& out);

struct DockItem {
  std::string key;
  std::string name;
  std::string kind;  // application, folder, recycle bin, separator or a special item
  bool pinned = false;
  bool fixed = false;  // cannot be unpinned
  bool running = false;
  bool active = false;  // in the foreground
};

struct DockState {
  std::vector<DockItem> items;  // in display order
  std::uint32_t size = 52;      // icon size in pixels, 24..96
  bool magnify = true;
  bool mac = true;
  bool glass_icons = false;
  std::string autohide;
  std::string position;
  float mag_level = 1.8f;
  std::string tint;
  std::string tint_color;  // a CSS colour, empty for none
};
Json dock_state_json(const DockState& s);
void serialize_dock_state(const DockState& s, std::string& out);

struct WeatherInfo {
  std::int32_t temp = 0;  // whole degrees
  std::string kind;       // sun, moon, cloud, fog, rain, snow, storm
  std::string city;
};
Json weather_json(const WeatherInfo& w);
void serialize_weather(const WeatherInfo& w, std::string& out);

struct DeviceInfo {
  std::string name;
  std::string kind;  // headphones, speaker, keyboard, mouse, device
  std::optional<std::uint8_t> battery;  // percent, when the device reports it
  std::string detail;
};
Json device_json(const DeviceInfo& d);
void serialize_device(const DeviceInfo& d, std::string& out);

// The foreground application.
struct FrontApp {
  std::string name;
  bool explorer = false;
};
Json front_app_json(const FrontApp& a);
void serialize_front_app(const FrontApp& a, std::string& out);

struct NowPlaying {
  std::string title;
  std::string artist;
  std::string app;
  bool playing = false;
  double position = 0;  // whole seconds
  double duration = 0;
  std::optional<std::string> art;  // data URL
};
// Null when nothing plays.
Json now_playing_json(const std::optional<NowPlaying>& n);
void serialize_now_playing(const std::optional<NowPlaying>& n, std::string& out);

struct LoadMessage {
  std::string label;  // wall-<n>
  std::optional<Item> item;
};
Json load_message_json(const LoadMessage& m);
// The form the timed rotation sends: members, and the item's members, in alphabetical order.
Json load_message_sorted_json(const LoadMessage& m);

struct ConvertProgress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  double pct = 0;  // 0..1 of the current file
  std::string file;
  bool finished = false;
  std::uint64_t ok = 0;
  std::optional<std::string> error;
  std::optional<std::string> out;
};
Json convert_progress_json(const ConvertProgress& p);

}  // namespace state
