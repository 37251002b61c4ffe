/*
 * Goes from the internet connection's profile to its WLAN flag and then its name, giving nullopt
 * at the first step that fails or says no.
 */
#include "control/wifi_name.h"

#include "base/utf16.h"

namespace control {

std::optional<std::string> wifi_name_thread(platform::NetworkInformation& info) {
  auto profile = info.internet_connection_profile();
  if (!profile || !*profile) return std::nullopt;
  auto wlan = (*profile)->is_wlan();
  if (!wlan || !*wlan) return std::nullopt;
  auto name = (*profile)->profile_name();
  if (!name || name->empty()) return std::nullopt;
  return base::utf16_to_utf8(*name);
}

}  // namespace control
