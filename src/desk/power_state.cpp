/*
 * Turns the system's power reading into a PowerState, ruling out each missing piece before the
 * percent is dereferenced.
 */
#include "desk/power_state.h"

namespace desk {

PowerState battery_status(platform::Power& power) {
  const auto s = power.get_power_status();
  if (!s) return {PowerState::kUnknown, 0};
  if (!s->has_battery) return {PowerState::kUnknown, 0};
  if (!s->percent) return {PowerState::kUnknown, 255};
  return {s->on_ac ? PowerState::kOnMains : PowerState::kOnBattery, *s->percent};
}

}  // namespace desk
