/*
 * Reads the battery state and puts the computer to sleep or locks the session. get_power_status
 * fetches the raw Windows record and lets power_status_from interpret it; that function makes no
 * system call, so it works on a record from elsewhere as well.
 */
#include "platform/win32/win_power.h"

#include <windows.h>
#include <powrprof.h>

#include "platform/win32/text.h"

namespace win32 {

platform::PowerStatus power_status_from(const platform::SystemPowerStatus& raw) {
  platform::PowerStatus s;
  // Flag 255 means unknown and bit 128 no battery. With flag 9 (high and charging) both
  // has_battery and charging are true.
  s.has_battery = raw.battery_flag != 255 && !(raw.battery_flag & 128);
  s.on_ac = raw.ac_line_status != 0;  // online, or unknown as on a desktop
  // An unknown charge is reported as 255, so percent is then left unset.
  if (s.has_battery && raw.battery_life_percent <= 100) s.percent = raw.battery_life_percent;
  s.charging = s.has_battery && (raw.battery_flag & 8);
  s.saver = raw.system_status_flag & 1;
  return s;
}

std::optional<platform::SystemPowerStatus> WinPower::get_system_power_status() {
  SYSTEM_POWER_STATUS st{};
  if (!GetSystemPowerStatus(&st)) return std::nullopt;
  platform::SystemPowerStatus s;
  s.ac_line_status = st.ACLineStatus;
  s.battery_flag = st.BatteryFlag;
  s.battery_life_percent = st.BatteryLifePercent;
  s.system_status_flag = st.Reserved1;  // SystemStatusFlag, under its older name in these headers
  s.battery_life_time = st.BatteryLifeTime;
  s.battery_full_life_time = st.BatteryFullLifeTime;
  return s;
}

std::optional<platform::PowerStatus> WinPower::get_power_status() {
  auto raw = get_system_power_status();
  if (!raw) return std::nullopt;
  return power_status_from(*raw);
}

base::Status WinPower::suspend() {
  // The first FALSE chooses sleep over hibernation, the last keeps wake events enabled.
  if (!SetSuspendState(FALSE, FALSE, FALSE)) return base::err(last_error_text("the computer could not sleep"));
  return {};
}

base::Status WinPower::lock_workstation() {
  // Success means that locking has begun; it finishes asynchronously.
  if (!LockWorkStation()) return base::err(last_error_text("the session could not be locked"));
  return {};
}

}  // namespace win32
