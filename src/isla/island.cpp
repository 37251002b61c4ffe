/*
 * Turns a fresh battery reading into JSON; every known state other than kOnMains gives ac as
 * false.
 */
#include "isla/island.h"

#include "desk/power_state.h"

namespace isla {

base::Json isla_power_json(platform::Power& power) {
  const auto p = desk::battery_status(power);
  if (p.state == desk::PowerState::kUnknown) return nullptr;
  return base::Json{{"ac", p.state == desk::PowerState::kOnMains}, {"pct", p.percent}};
}

}  // namespace isla
