/*
 * Routes a control operation by its prefix, "radio" or "wifi_", and returns nullopt otherwise so
 * that the caller can try elsewhere.
 */
#include "platform/sim/wifi_bt_control.h"

#include "platform/sim/sim_radios.h"
#include "platform/sim/sim_wlan.h"

namespace sim {

std::optional<base::Result<base::Json>> apply_wifi_bt_control(SimPlatform& sim, std::string_view op, const base::Json& args) {
  if (op.starts_with("radio")) return apply_radio_control(sim, op, args);
  if (op.starts_with("wifi_")) return apply_wlan_control(sim, op, args);
  return std::nullopt;
}

}  // namespace sim
