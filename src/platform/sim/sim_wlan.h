// The sim computer's Wi-Fi: the connection Windows.Networking.Connectivity reports as carrying
// the internet (a Wi-Fi network joined under a profile, or a cable), with faults on its calls
// (device_faults.h; these calls are synchronous, so any fault is a failure).
//
//   wifi_join      {profile}        the user joins a network in Windows under that profile name
//   wifi_leave     {}               the Wi-Fi connection drops
//   wifi_ethernet  {on}             a cable carries the internet (it wins over Wi-Fi)
//   wifi_fault     {call, kind, ms?, count?}   calls: kCalls below
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "platform/wlan.h"
#include "platform/sim/device_faults.h"

namespace sim {

class Notifier;
class SimPlatform;
class SimRadioApi;

class SimWlanApi final : public platform::NetworkInformation {
 public:
  static constexpr std::string_view kCalls[] = {"internet_profile", "is_wlan", "profile_name"};

  SimWlanApi(Notifier& notifier, SimRadioApi& radios) : notifier_(notifier), radios_(radios) {}

  base::Result<std::unique_ptr<platform::ConnectionProfile>> internet_connection_profile() override;

  void join(const std::string& profile);
  void leave();
  void set_ethernet(bool on);
  base::Status set_fault(const base::Json& args);
  base::Json snapshot();

  // ---- for the connection profiles
  base::Status fail_now(std::string_view call);

 private:
  Notifier& notifier_;
  SimRadioApi& radios_;
  std::mutex mu_;  // guards everything below
  std::optional<std::string> connected_profile_;
  bool ethernet_ = false;
  DeviceFaults faults_{kCalls};
};

// The wifi_* control operations; nullopt for the other operations.
std::optional<base::Result<base::Json>> apply_wlan_control(SimPlatform& sim, std::string_view op, const base::Json& args);

}  // namespace sim
