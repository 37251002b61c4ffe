/*
 * Compares each power reading with the one before and decides which alerts to raise and whether
 * the reading is sent. PowerAlerts::step keeps the previous reading and whether the low-battery
 * alert was given, so readings must come in order. Nothing here locks, so one instance must not be
 * stepped from two threads at once.
 */
#include "isla/power_alerts.h"

#include "state/lang.h"

namespace isla {

namespace {

constexpr state::TextTriple kChargingTitle{"Charging", "Cargando", "En charge"};
constexpr state::TextTriple kChargingText{"{pct} % battery", "{pct} % de batería", "{pct} % de batterie"};
constexpr state::TextTriple kUnpluggedTitle{"Unplugged", "Sin cargador", "Débranché"};
constexpr state::TextTriple kUnpluggedText{"{pct} % · wallpapers pause to save power",
                                           "{pct} % · los fondos se pausan para ahorrar",
                                           "{pct} % · les fonds se mettent en pause pour économiser"};
constexpr state::TextTriple kLowTitle{"Low battery", "Batería baja", "Batterie faible"};
constexpr state::TextTriple kLowText{"{pct} % left", "Queda {pct} %", "Il reste {pct} %"};

// Only the text has a place for the percentage: 15 turns "{pct} % left" into "15 % left".
PowerAlert alert(const char* icon, const state::TextTriple& title, const state::TextTriple& text, int percent,
                 std::uint32_t ms) {
  const std::string pct = std::to_string(percent);
  return {icon, std::string(state::pick_text(title)), state::pick_text(text, {{"pct", pct}}), ms};
}

bool known(desk::PowerState::State s) { return s != desk::PowerState::kUnknown; }

}  // namespace

base::Json power_info_json(const desk::PowerState& reading) {
  if (!known(reading.state)) return nullptr;
  return base::Json{{"ac", reading.state == desk::PowerState::kOnMains}, {"pct", reading.percent}};
}

PowerStep PowerAlerts::step(const desk::PowerState& reading, bool resend) {
  PowerStep out;
  const State now = reading.state;
  const int pct = reading.percent;
  // The first reading raises no alert, as prev_state_ starts unknown. Started on battery at 15 %,
  // the low-battery alert comes with the second reading.
  const bool both_known = known(prev_state_) && known(now);
  if (both_known) {
    const bool low = now == State::kOnBattery && pct <= kLowBattery && !low_alerted_;
    if (now == State::kOnMains && prev_state_ != now) {
      out.alerts.push_back(alert("plug", kChargingTitle, kChargingText, pct, 3500));
      low_alerted_ = false;
    } else if (now == State::kOnBattery && prev_state_ != now) {
      out.alerts.push_back(alert("battery", kUnpluggedTitle, kUnpluggedText, pct, 3500));
    }
    // Tested apart from the change of state, so unplugging at 18 % raises two alerts, "Unplugged"
    // and then "Low battery".
    if (low) {
      out.alerts.push_back(alert("battery-low", kLowTitle, kLowText, pct, 6000));
      low_alerted_ = true;
    }
  }
  // An unknown reading is not sent, even with `resend`.
  if (known(now) && (!known(prev_state_) || now != prev_state_ || pct != prev_percent_ || resend))
    out.power = power_info_json(reading);
  // Unknown readings are stored too, so the next known one counts as a change and is sent, though
  // without alerts.
  prev_state_ = now;
  prev_percent_ = pct;
  return out;
}

}  // namespace isla
