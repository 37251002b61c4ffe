// The name of the Wi-Fi connection that carries the internet connection.
#pragma once

#include <optional>
#include <string>

#include "platform/wlan.h"

namespace control {

// Run on the network worker of DeviceCalls: the WLAN profile name of the internet connection;
// nothing when there is none, it is not Wi-Fi, its name is empty or any read fails.
std::optional<std::string> wifi_name_thread(platform::NetworkInformation& info);

}  // namespace control
