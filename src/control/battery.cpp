/*
 * Turns the raw power status into battery details, and those into JSON or a sentence. battery_info
 * is the one place that interprets the sentinel values; battery_json and battery_sentence work
 * from its result, where an empty optional stands for no usable battery data. time_left serves the
 * sentence alone, while the JSON carries the raw seconds.
 */
#include "control/battery.h"

#include "state/lang.h"

namespace control {

namespace {
// 128 and 8 are single bits to be masked, whereas the two 255 values are compared whole. As 255
// has every bit set, masking it would report both "no battery" and "charging".
constexpr std::uint8_t kNoBattery = 128, kCharging = 8, kUnknownFlag = 255, kUnknownPercent = 255;
constexpr std::uint32_t kUnknownTime = 0xFFFFFFFF;

constexpr state::TextTriple kNone{"This computer doesn't have a battery.", "Este equipo no tiene batería.",
                                  "Cet ordinateur n'a pas de batterie."};
constexpr state::TextTriple kFull{"Fully charged and plugged in.", "Cargada y enchufada.", "Chargée et branchée."};
constexpr state::TextTriple kPluggedIn{"Plugged in, charging.", "Enchufado, cargando.", "Branché, en charge."};
constexpr state::TextTriple kLeft{"About {h} h {m} min left on battery.", "Quedan unas {h} h {m} min con la batería.",
                                  "Environ {h} h {m} min restantes sur batterie."};
constexpr state::TextTriple kWorkingOut{"On battery. Windows is still working out how long is left.",
                                        "Con batería. Windows aún calcula cuánto queda.",
                                        "Sur batterie. Windows calcule encore l'autonomie restante."};
}  // namespace

std::optional<BatteryInfo> battery_info(const std::optional<platform::SystemPowerStatus>& status) {
  if (!status) return std::nullopt;
  const auto& s = *status;
  // 255 is not a set of flags: it says the flags are unknown, not that there is no battery.
  const bool flags_known = s.battery_flag != kUnknownFlag;
  // An unknown flag alone does not end here: with flag 255 and 60 percent the details are still
  // given, only without charging.
  if ((flags_known && (s.battery_flag & kNoBattery)) || s.battery_life_percent == kUnknownPercent) return std::nullopt;
  BatteryInfo info;
  info.charging = flags_known && (s.battery_flag & kCharging);
  info.percent = s.battery_life_percent;
  info.plugged = s.ac_line_status == 1;
  info.saver = s.system_status_flag == 1;
  // The sentinel must not get through as a number: 0xFFFFFFFF seconds would read as more than a
  // million hours.
  if (s.battery_life_time != kUnknownTime) info.seconds_left = s.battery_life_time;
  return info;
}

base::Json battery_json(const std::optional<BatteryInfo>& info) {
  if (!info) return nullptr;
  return base::Json{{"charging", info->charging},
                    {"percent", info->percent},
                    {"plugged", info->plugged},
                    {"saver", info->saver},
                    {"secondsLeft", info->seconds_left ? base::Json(*info->seconds_left) : base::Json()}};
}

TimeLeft time_left(std::uint32_t seconds) {
  std::uint32_t hours = seconds / 3600;
  // Adding 30 before the division rounds to the nearest minute. 7170 seconds give 1 hour and (3570
  // + 30) / 60 = 60 minutes, which the carry below turns into 2 h 0 min; 3569 seconds give 0 h 59
  // min.
  std::uint32_t minutes = (seconds % 3600 + 30) / 60;
  if (minutes == 60) {
    ++hours;
    minutes = 0;
  }
  return {hours, minutes};
}

std::string battery_sentence(const std::optional<BatteryInfo>& info) {
  if (!info) return std::string(state::pick_text(kNone));
  // Mains power is tested before the time left, so an estimate is never shown while plugged in.
  if (info->plugged) return std::string(state::pick_text(info->percent >= 100 ? kFull : kPluggedIn));
  if (!info->seconds_left) return std::string(state::pick_text(kWorkingOut));
  const TimeLeft t = time_left(*info->seconds_left);
  return state::pick_text(kLeft, {{"h", std::to_string(t.hours)}, {"m", std::to_string(t.minutes)}});
}

}  // namespace control
