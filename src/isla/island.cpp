#include "isla/island.h"

#include "wall/desktop.h"

namespace isla {

// Arrives with the clipboard history; until then there is no list to empty.
void clear_clip_history() {}

base::Json isla_power_json(platform::Power& power) {
  const auto p = wall::battery_status(power);
  if (p.state == wall::PowerState::kUnknown) return nullptr;
  return base::Json{{"ac", p.state == wall::PowerState::kOnMains}, {"pct", p.percent}};
}

}  // namespace isla
