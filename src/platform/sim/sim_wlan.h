// The sim computer's Wi-Fi: one WLAN interface (unless the adapter is taken out or the WLAN
// service stopped), the networks in range, Windows' profile store, the connection, and the
// internet connection that Windows.Networking.Connectivity reports (the Wi-Fi network joined, or
// a cable, which wins). The Wi-Fi radio (sim_radios.h) being off empties the list and drops the
// connection. A connection request is settled at once: the network must be in range with the
// profile's security and passphrase, and every registered client is told how it went.
//
// Faults (device_faults.h) on the calls of kCalls: any fault fails a WLAN call with
// ERROR_GEN_FAILURE, except "networks_no_list" and "interfaces_no_list" (the call succeeds and
// gives no list) and "connect_result" ("fail": the attempt fails; "hang" or "delay": Windows never
// says how it went and nothing connects).
//
//   wifi_networks  {networks: [{ssid | ssidHex, length?, signal?, secure?, auth?, password?}]}
//                  the networks in range, in the order Windows lists them (an SSID may repeat);
//                  `length`: the SSID length the entry states, when not the bytes' own
//   wifi_profile   {ssid | ssidHex, name?, authentication?, password?}  a saved profile
//   wifi_forget    {name}           the user deletes a saved profile
//   wifi_join      {name}           the user joins the network of a saved profile in Windows
//   wifi_leave     {}               the Wi-Fi connection drops
//   wifi_ethernet  {on}             a cable carries the internet
//   wifi_adapter   {present?, service?}   the adapter is there; the WLAN service runs
//   wifi_fault     {call, kind, ms?, count?}
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "platform/sim/device_faults.h"
#include "platform/wlan.h"

namespace sim {

class Notifier;
class SimPlatform;
class SimRadioApi;

// Win32 error codes and reason codes the sim answers.
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorGenFailure = 31;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorAlreadyExists = 183;
inline constexpr std::uint32_t kErrorServiceNotActive = 1062;
inline constexpr std::uint32_t kErrorNotFound = 1168;
inline constexpr std::uint32_t kErrorBadProfile = 1206;
inline constexpr std::uint32_t kErrorRadioOff = 0x80342002;  // the interface's radio is off
inline constexpr std::uint32_t kReasonNotInRange = 0x2800B;  // WLAN_REASON_CODE_NETWORK_NOT_AVAILABLE
inline constexpr std::uint32_t kReasonSecurityMismatch = 0x3000A;
inline constexpr std::uint32_t kReasonKeyMismatch = 0x48014;
inline constexpr std::uint32_t kReasonFault = 0x3000F;
inline constexpr std::uint32_t kReasonBadProfile = 0x80005;

struct SimWifiNetwork {
  std::string ssid;                   // raw bytes, at most 32
  std::optional<std::uint32_t> length;  // the stated length, when not ssid.size()
  std::uint32_t signal = 70;
  bool secure = true;
  std::int32_t auth = platform::kAuthRsnaPsk;
  std::string password;
};

struct SimWifiProfile {
  std::string name;
  std::string ssid;
  std::string authentication;
  std::optional<std::string> key;
  bool all_users = false;
};

class SimWlanApi final : public platform::WlanApi, public platform::NetworkInformation {
 public:
  static constexpr std::string_view kCalls[] = {
      "open_handle", "enum_interfaces", "interfaces_no_list", "scan", "available_networks", "networks_no_list",
      "set_profile", "delete_profile", "connect", "connect_result", "disconnect", "register_notification",
      "internet_profile", "is_wlan", "profile_name"};
  static constexpr platform::Guid kInterface = {0x5a, 0x1c, 0x0d, 0xe0, 0x1f, 0x1f, 0x40, 0x00,
                                                0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0f, 0x1e};

  SimWlanApi(Notifier& notifier, SimRadioApi& radios);

  // ---- WLAN API
  std::uint32_t open_handle(std::uint32_t client_version, platform::WlanHandle& handle) override;
  std::uint32_t close_handle(platform::WlanHandle handle) override;
  std::uint32_t enum_interfaces(platform::WlanHandle handle, std::optional<std::vector<platform::WlanInterface>>& list) override;
  std::uint32_t scan(platform::WlanHandle handle, const platform::Guid& iface) override;
  std::uint32_t available_networks(platform::WlanHandle handle, const platform::Guid& iface, std::uint32_t flags,
                                   std::optional<std::vector<platform::WlanAvailableNetwork>>& list) override;
  std::uint32_t set_profile(platform::WlanHandle handle, const platform::Guid& iface, std::uint32_t flags, std::u16string_view xml,
                            bool overwrite, std::uint32_t& reason) override;
  std::uint32_t delete_profile(platform::WlanHandle handle, const platform::Guid& iface, std::u16string_view name) override;
  std::uint32_t connect(platform::WlanHandle handle, const platform::Guid& iface, std::u16string_view profile) override;
  std::uint32_t disconnect(platform::WlanHandle handle, const platform::Guid& iface) override;
  std::uint32_t register_notification(platform::WlanHandle handle,
                                      std::function<void(const platform::WlanNotification&)> callback) override;

  // ---- Windows.Networking.Connectivity
  base::Result<std::unique_ptr<platform::ConnectionProfile>> internet_connection_profile() override;

  // ---- what a test or a person changes
  void set_networks(std::vector<SimWifiNetwork> networks);
  void save_profile(SimWifiProfile profile);
  base::Status forget(const std::string& name);
  base::Status join(const std::string& name);
  void leave();
  void set_ethernet(bool on);
  void set_adapter(bool present, bool service);
  base::Status set_fault(const base::Json& args);
  base::Json snapshot();

  // ---- for the connection profiles
  base::Status fail_now(std::string_view call);

 private:
  // Under mu_: the error of a call on `handle` and `iface`, with its fault taken; 0 when it may go on.
  std::uint32_t check_locked(std::string_view call, platform::WlanHandle handle, const platform::Guid* iface);
  bool wifi_on() const;
  const SimWifiProfile* profile_locked(const std::string& name) const;
  // The outcome of connecting under a profile: 0 connected, else the reason it failed.
  std::uint32_t attempt_locked(const SimWifiProfile& p);
  void changed();

  Notifier& notifier_;
  SimRadioApi& radios_;
  std::mutex mu_;  // guards everything below
  std::map<platform::WlanHandle, std::function<void(const platform::WlanNotification&)>> handles_;
  platform::WlanHandle next_handle_ = 0x10;
  bool present_ = true;
  bool service_ = true;
  bool ethernet_ = false;
  std::vector<SimWifiNetwork> networks_;
  std::vector<SimWifiProfile> profiles_;
  std::optional<std::string> connected_;  // the profile connected under
  int scans_ = 0;
  DeviceFaults faults_{kCalls};
};

// The wifi_* control operations; nullopt for the other operations.
std::optional<base::Result<base::Json>> apply_wlan_control(SimPlatform& sim, std::string_view op, const base::Json& args);

}  // namespace sim
