// The Wi-Fi networks in range, one per SSID, as the control centre's Wi-Fi page lists them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/wlan.h"

namespace control {

struct WifiNetwork {
  std::int32_t auth = 0;
  bool connected = false;
  bool known = false;
  std::string profile;
  bool secure = false;
  std::uint32_t signal = 0;
  std::string ssid;
};

// The entry's SSID bytes: at most 32, whatever length it states.
std::string raw_ssid(const platform::WlanAvailableNetwork& entry);
// Those bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string ssid_text(const platform::WlanAvailableNetwork& entry);
// The profile-name field up to its first NUL; empty when it has none.
std::string profile_name_of(const platform::WlanAvailableNetwork& entry);

// One network per SSID text (hidden networks left out), sorted: connected first, then known,
// then by falling signal, otherwise in the API's order.
std::vector<WifiNetwork> merge_networks(const std::vector<platform::WlanAvailableNetwork>& entries);
base::Json wifi_networks_json(const std::vector<WifiNetwork>& networks);

// control_wifi_list: with `scan`, a scan is asked for and its results are given `settle` to come.
base::Result<base::Json> control_wifi_list(platform::WlanApi& api, bool scan,
                                           std::chrono::milliseconds settle = std::chrono::milliseconds(1800));

}  // namespace control
