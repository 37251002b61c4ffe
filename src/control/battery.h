// The battery page's details from the system power status, and the sentence the page shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"
#include "platform/devices.h"

namespace control {

struct BatteryInfo {
  bool charging = false;
  int percent = 0;
  bool plugged = false;  // the mains line reported online; unknown is not plugged
  bool saver = false;
  std::optional<std::uint32_t> seconds_left;
  friend bool operator==(const BatteryInfo&, const BatteryInfo&) = default;
};

// None when the status cannot be read, without a system battery or with an unknown charge. An
// unknown battery flag (255) says nothing of charging.
std::optional<BatteryInfo> battery_info(const std::optional<platform::SystemPowerStatus>& status);
// {"charging","percent","plugged","saver","secondsLeft"}, or null.
base::Json battery_json(const std::optional<BatteryInfo>& info);

// Seconds left as whole hours and minutes, the minutes rounded to the nearest; 60 minutes carry
// into the hours.
struct TimeLeft {
  std::uint32_t hours = 0;
  std::uint32_t minutes = 0;
  friend bool operator==(const TimeLeft&, const TimeLeft&) = default;
};
TimeLeft time_left(std::uint32_t seconds);

// The battery page's sentence in the UI language.
std::string battery_sentence(const std::optional<BatteryInfo>& info);

}  // namespace control
