// The sim's Bluetooth devices (sim_bluetooth.h) as WinRT finds them: every paired device, classic
// or Low Energy, connected while it is and the Bluetooth radio (sim_radios.h) is on. Faults
// (device_faults.h) on the calls of kCalls; a fault on a selector fails it with "Class not
// registered", as when the class cannot be activated.
//
//   bt_fault  {call, kind, ms?, count?}
#pragma once

#include <mutex>
#include <optional>
#include <string_view>

#include "base/clock.h"
#include "base/json.h"
#include "platform/bluetooth.h"
#include "platform/sim/device_faults.h"

namespace sim {

class SimBluetooth;
class SimPlatform;
class SimRadioApi;
class Notifier;

class SimBluetoothApi final : public platform::BluetoothApi {
 public:
  static constexpr std::string_view kCalls[] = {"classic_selector", "le_selector", "find_all_classic", "find_all_le",
                                                "id", "from_id", "connection_status", "name"};

  SimBluetoothApi(SimBluetooth& devices, SimRadioApi& radios, Notifier& notifier, base::Clock& clock)
      : devices_(devices), radios_(radios), notifier_(notifier), clock_(clock) {}

  base::Result<std::u16string> paired_selector(platform::BluetoothClass cls) override;
  base::Result<platform::Async<platform::DeviceInformationList>> find_all(std::u16string_view filter) override;
  base::Result<platform::Async<std::unique_ptr<platform::BluetoothDeviceHandle>>> from_id(platform::BluetoothClass cls,
                                                                                           std::u16string_view id) override;

  base::Status set_fault(const base::Json& args);
  base::Json snapshot();
  // ---- for the objects it hands out
  bool fails(std::string_view call);
  // The device's connection status now: 1 connected, 0 not; nullopt when it is no longer paired.
  std::optional<int> status_of(const std::string& id);

 private:
  SimBluetooth& devices_;
  SimRadioApi& radios_;
  Notifier& notifier_;
  base::Clock& clock_;
  std::mutex mu_;  // guards faults_
  DeviceFaults faults_{kCalls};
};

// The bt_fault control operation; nullopt for the other operations.
std::optional<base::Result<base::Json>> apply_bt_winrt_control(SimPlatform& sim, std::string_view op, const base::Json& args);

}  // namespace sim
