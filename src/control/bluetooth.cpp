/*
 * Lists paired Bluetooth devices by asking the system for each class in turn and merging the
 * answers by name. control_bt_list starts the thread, bluetooth_list_thread runs push_class for
 * classic and then Low Energy, and push_bluetooth_device folds each device into one shared vector.
 * The limit is handed to each wait separately, so a whole listing may take longer than it.
 */
#include "control/bluetooth.h"

#include <algorithm>

#include "base/utf16.h"
#include "control/device_thread.h"

namespace control {

namespace {

// The paired devices of one class, each that can be opened and named, in enumeration order.
void push_class(platform::BluetoothApi& api, platform::BluetoothClass cls, const std::u16string& filter,
                std::vector<BluetoothDevice>& devices, std::chrono::milliseconds limit) {
  auto found = await_operation(api.find_all(filter), limit);
  if (!found) return;
  for (const auto& info : *found) {
    if (!info) continue;
    auto id = info->id();
    if (!id) continue;
    auto device = await_operation(api.from_id(cls, *id), limit);
    if (!device || !*device) continue;
    const auto status = (*device)->connection_status();
    const auto name = (*device)->name();
    // An unreadable status counts as not connected; an unreadable name becomes empty, which
    // push_bluetooth_device drops.
    push_bluetooth_device(devices, name ? base::utf16_to_utf8(*name) : std::string(),
                          status && *status == platform::kBluetoothConnected);
  }
}

}  // namespace

void push_bluetooth_device(std::vector<BluetoothDevice>& devices, std::string_view name, bool connected) {
  if (name.empty()) return;
  // The name is the only identity: "Buds" seen unconnected as classic and connected as Low Energy
  // becomes one connected entry, in the place of the first.
  auto it = std::find_if(devices.begin(), devices.end(), [&](const BluetoothDevice& d) { return d.name == name; });
  if (it == devices.end())
    devices.push_back({connected, std::string(name)});
  else
    it->connected = it->connected || connected;
}

base::Json bluetooth_devices_json(const std::vector<BluetoothDevice>& devices) {
  base::Json out = base::Json::array();
  for (const auto& d : devices) out.push_back({{"connected", d.connected}, {"name", d.name}});
  return out;
}

base::Result<std::vector<BluetoothDevice>> bluetooth_list_thread(platform::BluetoothApi& api, std::chrono::milliseconds limit) {
  std::vector<BluetoothDevice> devices;
  QB_TRY(classic, api.paired_selector(platform::BluetoothClass::kClassic));
  push_class(api, platform::BluetoothClass::kClassic, *classic, devices, limit);
  // Without a Low Energy selector the classic devices already gathered are still returned.
  if (auto le = api.paired_selector(platform::BluetoothClass::kLowEnergy))
    push_class(api, platform::BluetoothClass::kLowEnergy, *le, devices, limit);
  // The stable form keeps the order of discovery within the connected and the unconnected group.
  std::stable_partition(devices.begin(), devices.end(), [](const BluetoothDevice& d) { return d.connected; });
  return devices;
}

base::Result<base::Json> control_bt_list(platform::BluetoothApi& api, std::chrono::milliseconds limit) {
  using Listing = base::Result<std::vector<BluetoothDevice>>;
  auto r = run_device_thread<Listing>("bluetooth_list", [&] { return bluetooth_list_thread(api, limit); });
  // Two layers of failure: the outer result tells whether the thread delivered anything, the inner
  // one whether the listing itself succeeded.
  if (!r) return base::err("error");
  if (!*r) return base::err(r->error());
  return bluetooth_devices_json(**r);
}

}  // namespace control
