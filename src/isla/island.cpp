#include "isla/island.h"

#include "wall/desktop.h"

namespace isla {

base::Json isla_power_json(platform::Power& power) {
  const auto p = wall::battery_status(power);
  if (p.state == wall::PowerState::kUnknown) return nullptr;
  return base::Json{{"ac", p.state == wall::PowerState::kOnMains}, {"pct", p.percent}};
}

}  // namespace isla
