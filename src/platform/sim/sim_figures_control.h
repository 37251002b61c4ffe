// The machine figures a test puts in place of the machine's own on the sim's system-information
// reader (sim_system_info.h).
//
//   system_figures {cpu?, logicalProcessors?, memory?: {total, available},
//                   disks?: [{mount, total, free}], networks?: [{name, received, transmitted}],
//                   sensors?: [{label, celsius}]}   -> {}
//     each key given replaces the machine's figure, each left out is read from the machine
//     (again); byte counts are whole numbers from 0 up
#pragma once

#include <optional>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace sim {

class SimPlatform;

std::optional<base::Result<base::Json>> apply_figures_control(SimPlatform& sim, std::string_view op, const base::Json& args);

}  // namespace sim
