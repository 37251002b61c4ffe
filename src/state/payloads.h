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
