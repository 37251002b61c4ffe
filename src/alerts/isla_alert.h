// The island's alerts: the message the island page shows in turn, from whichever part of the
// system raises it (the wallpapers, the notification mirror, the updater, the island's own
// feeds). Sending an alert holds nothing by itself: the page asks for its hold when it shows it.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/json.h"
#include "shell/shell.h"

namespace alerts {

// The payload of isla:alert: {icon, title, text, ms, important}, important exactly for the icons
// "bell" and "battery-low".
base::Json isla_alert_json(std::string_view icon, std::string_view title, std::string_view text, std::uint32_t ms);

// Sends isla:alert to the island window at once. Every alert is sent as it comes, none merged
// with or dropped for another: the page queues them and shows each in turn. Without the window
// the alert reaches nobody; nothing here creates or holds the window.
void emit_isla_alert(shell::Shell& shell, std::string_view icon, std::string_view title, std::string_view text,
                     std::uint32_t ms);

}  // namespace alerts
