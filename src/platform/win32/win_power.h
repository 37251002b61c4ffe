// The Power area: GetSystemPowerStatus, SetSuspendState and LockWorkStation.
#pragma once

#include "platform/devices.h"

namespace win32 {

class WinPower final : public platform::Power {
 public:
  std::optional<platform::PowerStatus> get_power_status() override;
  // Not yet run: Wine cannot put the machine to sleep, and answers the failure.
  base::Status suspend() override;
  base::Status lock_workstation() override;
  std::optional<platform::SystemPowerStatus> get_system_power_status() override;
};

// The reading the core uses, from the raw status.
platform::PowerStatus power_status_from(const platform::SystemPowerStatus& raw);

}  // namespace win32
