// WinRT Bluetooth: the paired classic (Windows.Devices.Bluetooth.BluetoothDevice) and Low Energy
// (BluetoothLEDevice) devices, found through Windows.Devices.Enumeration.DeviceInformation.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/devices.h"

namespace platform {

enum class BluetoothClass { kClassic, kLowEnergy };

// BluetoothConnectionStatus.Connected.
inline constexpr int kBluetoothConnected = 1;

// One DeviceInformation of an enumeration.
class DeviceInformation {
 public:
  virtual ~DeviceInformation() = default;
  virtual base::Result<std::u16string> id() = 0;  // Id
};

using DeviceInformationList = std::vector<std::unique_ptr<DeviceInformation>>;

// A BluetoothDevice or BluetoothLEDevice opened from its id.
class BluetoothDeviceHandle {
 public:
  virtual ~BluetoothDeviceHandle() = default;
  virtual base::Result<int> connection_status() = 0;  // ConnectionStatus
  virtual base::Result<std::u16string> name() = 0;    // Name
};

// Callers run on a thread of the multithreaded apartment.
class BluetoothApi {
 public:
  virtual ~BluetoothApi() = default;
  // GetDeviceSelectorFromPairingState(true) of the class: an AQS filter. Its error is the
  // platform's message alone (it may be empty), as when the class cannot be activated.
  virtual base::Result<std::u16string> paired_selector(BluetoothClass cls) = 0;
  // DeviceInformation.FindAllAsync(filter).
  virtual base::Result<Async<DeviceInformationList>> find_all(std::u16string_view filter) = 0;
  // FromIdAsync of the class; the operation may yield no device (null).
  virtual base::Result<Async<std::unique_ptr<BluetoothDeviceHandle>>> from_id(BluetoothClass cls, std::u16string_view id) = 0;
};

}  // namespace platform
