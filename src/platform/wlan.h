// Wi-Fi: Windows.Networking.Connectivity's view of the internet connection.
#pragma once

#include <memory>
#include <string>

#include "base/result.h"

namespace platform {

// A Windows.Networking.Connectivity.ConnectionProfile.
class ConnectionProfile {
 public:
  virtual ~ConnectionProfile() = default;
  virtual base::Result<bool> is_wlan() = 0;                  // IsWlanConnectionProfile
  virtual base::Result<std::u16string> profile_name() = 0;   // ProfileName
};

// The statics of Windows.Networking.Connectivity.NetworkInformation.
class NetworkInformation {
 public:
  virtual ~NetworkInformation() = default;
  // GetInternetConnectionProfile; null when no connection reaches the internet.
  virtual base::Result<std::unique_ptr<ConnectionProfile>> internet_connection_profile() = 0;
};

}  // namespace platform
