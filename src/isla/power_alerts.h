// The power step of the media feed: the island's battery reading and the alerts for the charger
// plugged in or out and for a low battery, decided from one reading to the next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "desk/power_state.h"

namespace isla {

// Low-battery alerts come at this charge or below, on battery.
inline constexpr int kLowBattery = 20;

struct PowerAlert {
  std::string icon;
  std::string title;
  std::string text;
  std::uint32_t ms = 0;
};

// What one reading gives: the alerts to raise, in order, and the isla:power payload when it is
// to be sent.
struct PowerStep {
  std::vector<PowerAlert> alerts;
  std::optional<base::Json> power;
};

// {ac, pct} of a known reading, null without one.
base::Json power_info_json(const desk::PowerState& reading);

class PowerAlerts {
 public:
  // `resend`: send the reading even when it did not change.
  PowerStep step(const desk::PowerState& reading, bool resend);

 private:
  using State = desk::PowerState::State;
  State prev_state_ = State::kUnknown;
  int prev_percent_ = 0;
  bool low_alerted_ = false;  // until the charger is plugged in again
};

}  // namespace isla
