/*
 * Presents the devices of SimBluetooth through the WinRT-style interface. A caller gets a filter
 * from paired_selector(), passes it to find_all(), reads an id from an entry and opens it with
 * from_id(); the handle then asks status_of() for the live connection. Nothing is cached in
 * between, so a device removed halfway is missed by the next step. Each of these calls first takes
 * a fault from faults_, the only state that mu_ guards here.
 */
#include "platform/sim/sim_bluetooth_winrt.h"

#include "base/utf16.h"
#include "platform/sim/core.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_bluetooth.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_radios.h"

namespace sim {
using base::Json;
using platform::BluetoothClass;

namespace {

constexpr std::u16string_view kClassicFilter = u"System.Devices.Aep.ProtocolId:=\"{e0cbf06c-cd8b-4647-bb8a-263b43f0f974}\" AND "
                                               u"System.Devices.Aep.IsPaired:=System.StructuredQueryType.Boolean#True";
constexpr std::u16string_view kLeFilter = u"System.Devices.Aep.ProtocolId:=\"{bb7bb05e-5972-42b5-94fc-76eaa7084d49}\" AND "
                                          u"System.Devices.Aep.IsPaired:=System.StructuredQueryType.Boolean#True";
constexpr const char* kUnpaired = "The device is no longer paired.";

// One entry of a find_all() result. It refers to the api object, which must outlive it, but owns
// its id, so the id stays readable after the device is removed.
class SimDeviceInfo final : public platform::DeviceInformation {
 public:
  SimDeviceInfo(SimBluetoothApi& api, std::u16string id) : api_(api), id_(std::move(id)) {}
  base::Result<std::u16string> id() override {
    if (api_.fails("id")) return base::err(fault_text("id"));
    return id_;
  }

 private:
  SimBluetoothApi& api_;
  std::u16string id_;
};

// A device as it was opened: its name then, its connection read live.
class SimDevice final : public platform::BluetoothDeviceHandle {
 public:
  SimDevice(SimBluetoothApi& api, std::string id, std::u16string name) : api_(api), id_(std::move(id)), name_(std::move(name)) {}
  base::Result<int> connection_status() override {
    if (api_.fails("connection_status")) return base::err(fault_text("connection_status"));
    auto s = api_.status_of(id_);
    // A device removed after it was opened fails here, while name() still returns the text taken
    // at opening.
    if (!s) return base::err(platform::hresult_text(kUnpaired, 0x80070490));
    return *s;
  }
  base::Result<std::u16string> name() override {
    if (api_.fails("name")) return base::err(fault_text("name"));
    return name_;
  }

 private:
  SimBluetoothApi& api_;
  std::string id_;
  std::u16string name_;
};

}  // namespace

bool SimBluetoothApi::fails(std::string_view call) {
  std::lock_guard l(mu_);
  // Only the presence of a fault counts here, whatever its kind; find_all() and from_id() hand the
  // fault itself to sim_async().
  return faults_.take(call).has_value();
}

base::Result<std::u16string> SimBluetoothApi::paired_selector(BluetoothClass cls) {
  const bool le = cls == BluetoothClass::kLowEnergy;
  if (fails(le ? "le_selector" : "classic_selector")) return base::err("Class not registered");
  return std::u16string(le ? kLeFilter : kClassicFilter);
}

base::Result<platform::Async<platform::DeviceInformationList>> SimBluetoothApi::find_all(std::u16string_view filter) {
  // Matched as a whole text: the filter must be exactly what paired_selector() returned, and even
  // an extra space is refused.
  const bool le = filter == kLeFilter;
  if (!le && filter != kClassicFilter) return base::err(platform::hresult_text("The parameter is incorrect.", 0x80070057));
  const char* call = le ? "find_all_le" : "find_all_classic";
  std::optional<DeviceFault> fault;
  {
    std::lock_guard l(mu_);
    fault = faults_.take(call);
  }
  // mu_ is already released here, so the list is built without it. The lambda refers to the local
  // `le` and is therefore valid only until this function returns.
  return sim_async<platform::DeviceInformationList>(clock_, call, fault, [&] {
    platform::DeviceInformationList list;
    for (const auto& d : devices_.paired())
      if (d.le == le) list.push_back(std::make_unique<SimDeviceInfo>(*this, base::utf8_to_utf16(d.id)));
    return base::Result<platform::DeviceInformationList>(std::move(list));
  });
}

base::Result<platform::Async<std::unique_ptr<platform::BluetoothDeviceHandle>>> SimBluetoothApi::from_id(BluetoothClass cls,
                                                                                                          std::u16string_view id) {
  using Device = std::unique_ptr<platform::BluetoothDeviceHandle>;
  std::optional<DeviceFault> fault;
  {
    std::lock_guard l(mu_);
    fault = faults_.take("from_id");
  }
  // The devices keep their ids as UTF-8. The comparison below is exact, including case, unlike the
  // prefix test in SimBluetooth.
  const std::string key = base::utf16_to_utf8(id);
  return sim_async<Device>(clock_, "from_id", fault, [&]() -> base::Result<Device> {
    // An id of the other class, or of a device no longer paired, opens nothing.
    for (const auto& d : devices_.paired())
      if (d.id == key && d.le == (cls == BluetoothClass::kLowEnergy))
        return Device(std::make_unique<SimDevice>(*this, d.id, base::utf8_to_utf16(d.name)));
    // This is a successful result holding a null handle, so callers must test the pointer as well
    // as the result.
    return Device();
  });
}

std::optional<int> SimBluetoothApi::status_of(const std::string& id) {
  // A radio whose state cannot be had counts as off. A connected device reads 0 while the radio is
  // off; only one missing from the paired list gives nullopt.
  const bool radio_on = radios_.radio_on(platform::kRadioKindBluetooth).value_or(false);
  for (const auto& d : devices_.paired())
    if (d.id == id) return d.connected && radio_on ? platform::kBluetoothConnected : 0;
  return std::nullopt;
}

base::Status SimBluetoothApi::set_fault(const Json& args) {
  {
    std::lock_guard l(mu_);
    QB_TRY_OK(faults_.set(args));
  }
  notifier_.notify();
  return {};
}

Json SimBluetoothApi::snapshot() {
  std::lock_guard l(mu_);
  return {{"faults", faults_.json()}};
}

std::optional<base::Result<Json>> apply_bt_winrt_control(SimPlatform& sim, std::string_view op, const Json& args) {
  if (op != "bt_fault") return std::nullopt;
  // The reference cast throws std::bad_cast when the platform's Bluetooth API is of another type,
  // so this operation needs a SimBluetoothApi behind it.
  auto& api = dynamic_cast<SimBluetoothApi&>(sim.bluetooth_api());
  return empty_or_error(api.set_fault(args));
}

}  // namespace sim
