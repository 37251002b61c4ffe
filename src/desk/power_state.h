// The power state as the features read it: on battery, on mains, or unknown.
#pragma once

#include "platform/platform.h"

namespace desk {

// GetSystemPowerStatus as the features read it.
struct PowerState {
  enum State { kOnBattery = 0, kOnMains = 1, kUnknown = 2 };
  State state = kUnknown;
  int percent = 0;  // 0..100 when the state is known; 0 without a battery, 255 with an unknown charge
  friend bool operator==(const PowerState&, const PowerState&) = default;
};
PowerState battery_status(platform::Power& power);

}  // namespace desk
