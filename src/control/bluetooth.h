// The paired Bluetooth devices, classic and Low Energy, with their connection state.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "control/radios.h"
#include "platform/bluetooth.h"

namespace control {

struct BluetoothDevice {
  bool connected = false;
  std::string name;
};

// Adds a device, or merges it into the one of the same name (connected when either is); a device
// without a name is left out.
void push_bluetooth_device(std::vector<BluetoothDevice>& devices, std::string_view name, bool connected);
base::Json bluetooth_devices_json(const std::vector<BluetoothDevice>& devices);

// The body of the listing thread: classic devices, then Low Energy ones, the connected ones first.
// Fails only when the classic devices' selector cannot be had; a device or a group of devices
// that cannot be read is left out.
base::Result<std::vector<BluetoothDevice>> bluetooth_list_thread(platform::BluetoothApi& api,
                                                                 std::chrono::milliseconds limit = kDeviceWait);

// control_bt_list: that listing on a thread of its own, as JSON; "error" when the thread ended
// abnormally.
base::Result<base::Json> control_bt_list(platform::BluetoothApi& api, std::chrono::milliseconds limit = kDeviceWait);

}  // namespace control
