/*
 * Builds an alert's JSON payload and sends it to the island window as one event, keeping no state
 * between calls.
 */
#include "alerts/isla_alert.h"

#include "state/events.h"

namespace alerts {

base::Json isla_alert_json(std::string_view icon, std::string_view title, std::string_view text, std::uint32_t ms) {
  // Exact, case-sensitive match: "battery-low" gives true, "battery" gives false.
  const bool important = icon == "bell" || icon == "battery-low";
  return base::Json{{"icon", icon}, {"title", title}, {"text", text}, {"ms", ms}, {"important", important}};
}

void emit_isla_alert(shell::Shell& shell, std::string_view icon, std::string_view title, std::string_view text,
                     std::uint32_t ms) {
  state::emit_to(shell, "isla", state::event::kIslaAlert, isla_alert_json(icon, title, text, ms));
}

}  // namespace alerts
