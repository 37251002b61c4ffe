// The control operations of the sim's radios, Wi-Fi and Bluetooth devices for the control centre:
// radio_* (sim_radios.h) and wifi_* (sim_wlan.h).
#pragma once

#include <optional>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace sim {

class SimPlatform;

// nullopt for an operation that is not one of these.
std::optional<base::Result<base::Json>> apply_wifi_bt_control(SimPlatform& sim, std::string_view op, const base::Json& args);

}  // namespace sim
