// Joining a Wi-Fi network and leaving the current one.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "base/result.h"
#include "platform/wlan.h"

namespace control {

// The network as the page names it: its `ssid` text, its saved `profile` (empty for none), its
// `auth` number and `secure` flag from the list, and the password the user typed.
struct WifiJoin {
  std::string ssid;
  std::string profile;
  std::string password;
  std::int32_t auth = 0;
  bool secure = false;
};

// control_wifi_connect. A saved profile is connected as it is, and success means Windows took
// the request. For a new network a profile for the current user is written and Windows is
// waited on, up to `wait`, to say whether the network took it; when it did not (or did not say
// in time), the profile is deleted again and the command fails. The password goes only into
// that profile.
base::Status control_wifi_connect(platform::WlanApi& api, const WifiJoin& join,
                                  std::chrono::milliseconds wait = std::chrono::seconds(20));

// control_wifi_disconnect.
base::Status control_wifi_disconnect(platform::WlanApi& api);

}  // namespace control
