// Wi-Fi: the WLAN API (wlanapi.dll) and Windows.Networking.Connectivity's view of the internet
// connection.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace platform {

using WlanHandle = std::uintptr_t;
using Guid = std::array<std::uint8_t, 16>;

inline constexpr std::uint32_t kWlanClientVersion = 2;
// WLAN_AVAILABLE_NETWORK flags.
inline constexpr std::uint32_t kWlanNetworkConnected = 0x1;
inline constexpr std::uint32_t kWlanNetworkHasProfile = 0x2;
// WlanSetProfile flags: 0 makes a profile for all users.
inline constexpr std::uint32_t kWlanProfileUser = 0x2;
// WLAN_NOTIFICATION_ACM codes the core waits for.
inline constexpr std::uint32_t kWlanAcmConnectionComplete = 10;
inline constexpr std::uint32_t kWlanAcmConnectionAttemptFail = 11;
// DOT11_AUTH_ALGORITHM values.
inline constexpr std::int32_t kAuthOpen = 1;
inline constexpr std::int32_t kAuthWpaPsk = 4;
inline constexpr std::int32_t kAuthRsnaPsk = 7;
inline constexpr std::int32_t kAuthWpa3Sae = 9;
inline constexpr std::int32_t kAuthWpa3Enterprise = 11;

// One WLAN_INTERFACE_INFO.
struct WlanInterface {
  Guid guid{};
  std::u16string description;
  int state = 0;  // WLAN_INTERFACE_STATE
};

// One WLAN_AVAILABLE_NETWORK, the fields the core reads.
struct WlanAvailableNetwork {
  std::array<char16_t, 256> profile_name{};  // strProfileName, NUL-terminated unless full
  std::uint32_t ssid_length = 0;             // dot11Ssid.uSSIDLength, as stated
  std::array<std::uint8_t, 32> ssid{};       // dot11Ssid.ucSSID
  std::uint32_t signal_quality = 0;          // 0..100
  bool security_enabled = false;
  std::int32_t default_auth = 0;             // dot11DefaultAuthAlgorithm
  std::int32_t default_cipher = 0;           // dot11DefaultCipherAlgorithm
  std::uint32_t flags = 0;
};

// A notification of the auto-configuration module (WLAN_NOTIFICATION_SOURCE_ACM).
struct WlanNotification {
  Guid interface_guid{};
  std::uint32_t code = 0;
  std::u16string profile_name;  // of WLAN_CONNECTION_NOTIFICATION_DATA, where the code has one
  std::uint32_t reason = 0;     // its wlanReasonCode
};

// wlanapi.dll. Each call answers the Win32 error code it returns (0 on success); the lists the
// API hands out are copied into the outputs and freed by the implementation.
class WlanApi {
 public:
  virtual ~WlanApi() = default;
  virtual std::uint32_t open_handle(std::uint32_t client_version, WlanHandle& handle) = 0;  // WlanOpenHandle
  virtual std::uint32_t close_handle(WlanHandle handle) = 0;                                // WlanCloseHandle
  // WlanEnumInterfaces; nullopt when the call succeeded without a list.
  virtual std::uint32_t enum_interfaces(WlanHandle handle, std::optional<std::vector<WlanInterface>>& list) = 0;
  // WlanScan with no SSID and no information element.
  virtual std::uint32_t scan(WlanHandle handle, const Guid& iface) = 0;
  // WlanGetAvailableNetworkList; nullopt when the call succeeded without a list.
  virtual std::uint32_t available_networks(WlanHandle handle, const Guid& iface, std::uint32_t flags,
                                           std::optional<std::vector<WlanAvailableNetwork>>& list) = 0;
  // WlanSetProfile with no security descriptor; `reason` gets the profile's reason code.
  virtual std::uint32_t set_profile(WlanHandle handle, const Guid& iface, std::uint32_t flags, std::u16string_view xml,
                                    bool overwrite, std::uint32_t& reason) = 0;
  virtual std::uint32_t delete_profile(WlanHandle handle, const Guid& iface, std::u16string_view name) = 0;  // WlanDeleteProfile
  // WlanConnect by profile (wlan_connection_mode_profile), no SSID, no BSSID list, any BSS type,
  // flags 0.
  virtual std::uint32_t connect(WlanHandle handle, const Guid& iface, std::u16string_view profile) = 0;
  virtual std::uint32_t disconnect(WlanHandle handle, const Guid& iface) = 0;  // WlanDisconnect
  // WlanRegisterNotification for the ACM source; `callback` runs on a thread of the WLAN service
  // until the handle is closed (close_handle waits for a callback under way).
  virtual std::uint32_t register_notification(WlanHandle handle, std::function<void(const WlanNotification&)> callback) = 0;
};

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
