// The paired Bluetooth devices: merging by name, the order, and what is left out when Windows'
// calls fail or never answer.
#include <stdexcept>

#include "control/bluetooth.h"
#include "net_fixture.h"

namespace {
using base::Json;
using namespace control_test;

TEST(PushBluetoothDevice, MergesByNameAndLeavesOutTheNameless) {
  std::vector<control::BluetoothDevice> d;
  control::push_bluetooth_device(d, "Buds", false);
  control::push_bluetooth_device(d, "", true);
  control::push_bluetooth_device(d, "Mouse", false);
  control::push_bluetooth_device(d, "Buds", true);
  // A later "not connected" does not undo an earlier "connected": the merged entry is connected if
  // one of its parts is, and keeps the place of the first. Names are compared exactly, so "buds"
  // is a device of its own.
  control::push_bluetooth_device(d, "Buds", false);
  control::push_bluetooth_device(d, "buds", false);
  EXPECT_EQ(base::to_json(control::bluetooth_devices_json(d)),
            R"([{"connected":true,"name":"Buds"},{"connected":false,"name":"Mouse"},{"connected":false,"name":"buds"}])");
}

class BluetoothListTest : public NetTest {
 protected:
  struct Device {
    const char* name;
    bool le;
    bool connected;
  };
  void pair(const std::vector<Device>& devices) {
    for (const auto& d : devices) {
      const Json id = control("bluetooth_pair", {{"name", d.name}, {"le", d.le}})["id"];
      // Pairing leaves a device connected, so only the disconnected ones need a second step.
      if (!d.connected) control("bluetooth_connect", {{"id", id}, {"connected", false}});
    }
  }
  // Folds the error into the returned text, so each row of the table can state either outcome as
  // one string.
  std::string listed() {
    auto r = control::control_bt_list(sim_->bluetooth_api(), kShort);
    return r.ok() ? base::to_json(*r) : "error: " + r.error();
  }
};

TEST_F(BluetoothListTest, ListsPairedDevicesConnectedFirst) {
  struct Case {
    const char* name;
    std::vector<Device> devices;
    // Sim operations run after pairing and before listing, so a fault is armed only once the
    // devices exist.
    std::vector<std::pair<const char*, Json>> steps;
    const char* json;
  };
  // Classic devices are enumerated first, giving Keyboard, Buds and then Band. Moving the
  // connected ones to the front without other changes gives Buds, Band, Keyboard.
  const std::vector<Device> three = {{"Keyboard", false, false}, {"Band", true, true}, {"Buds", false, true}};
  // Keyboard is read first, so a fault with a count of 1 removes just that device. An unreadable
  // connection state keeps the device and counts as disconnected; with a count of 2 it hits
  // Keyboard and Buds. A failed or hung enumeration loses only its own class, and so does a
  // missing Low Energy selector, but a missing classic selector fails the whole list.
  const Case cases[] = {
      {"none paired", {}, {}, "[]"},
      {"one headset paired both ways", {{"Headset", false, false}, {"Headset", true, true}}, {}, R"([{"connected":true,"name":"Headset"}])"},
      {"connected first, otherwise classic before Low Energy", three, {},
       R"([{"connected":true,"name":"Buds"},{"connected":true,"name":"Band"},{"connected":false,"name":"Keyboard"}])"},
      {"disconnected ones keep their order", {{"Pen", true, false}, {"Mouse", false, false}, {"Pad", false, false}}, {},
       R"([{"connected":false,"name":"Mouse"},{"connected":false,"name":"Pad"},{"connected":false,"name":"Pen"}])"},
      {"the Bluetooth radio is off", three, {{"radio_switch", {{"kind", "bluetooth"}, {"on", false}}}},
       R"([{"connected":false,"name":"Keyboard"},{"connected":false,"name":"Buds"},{"connected":false,"name":"Band"}])"},
      {"a device that cannot be opened", three, {{"bt_fault", {{"call", "from_id"}, {"kind", "fail"}, {"count", 1}}}},
       R"([{"connected":true,"name":"Buds"},{"connected":true,"name":"Band"}])"},
      {"a device that never opens", three, {{"bt_fault", {{"call", "from_id"}, {"kind", "hang"}, {"count", 1}}}},
       R"([{"connected":true,"name":"Buds"},{"connected":true,"name":"Band"}])"},
      {"a device whose id cannot be read", three, {{"bt_fault", {{"call", "id"}, {"kind", "fail"}, {"count", 1}}}},
       R"([{"connected":true,"name":"Buds"},{"connected":true,"name":"Band"}])"},
      {"a name that cannot be read", three, {{"bt_fault", {{"call", "name"}, {"kind", "fail"}, {"count", 1}}}},
       R"([{"connected":true,"name":"Buds"},{"connected":true,"name":"Band"}])"},
      {"a connection state that cannot be read", three, {{"bt_fault", {{"call", "connection_status"}, {"kind", "fail"}, {"count", 2}}}},
       R"([{"connected":true,"name":"Band"},{"connected":false,"name":"Keyboard"},{"connected":false,"name":"Buds"}])"},
      {"the classic devices never come", three, {{"bt_fault", {{"call", "find_all_classic"}, {"kind", "hang"}}}},
       R"([{"connected":true,"name":"Band"}])"},
      {"the Low Energy enumeration fails", three, {{"bt_fault", {{"call", "find_all_le"}, {"kind", "fail"}}}},
       R"([{"connected":true,"name":"Buds"},{"connected":false,"name":"Keyboard"}])"},
      {"no Low Energy class", three, {{"bt_fault", {{"call", "le_selector"}, {"kind", "fail"}}}},
       R"([{"connected":true,"name":"Buds"},{"connected":false,"name":"Keyboard"}])"},
      {"no classic class", three, {{"bt_fault", {{"call", "classic_selector"}, {"kind", "fail"}}}}, "error: Class not registered"},
  };
  for (const auto& c : cases) {
    // Sets the fixture up again for each row, so that devices paired and faults armed for one row
    // do not reach the next. SetUp must therefore bear being called repeatedly on the same object.
    SetUp();
    pair(c.devices);
    for (const auto& [op, args] : c.steps) control(op, args);
    EXPECT_EQ(listed(), c.json) << c.name;
  }
}

// A Bluetooth API that throws, as a broken binding would.
class ThrowingBluetooth final : public platform::BluetoothApi {
 public:
  // The listing asks for a selector first, so this is where the exception starts. The other two
  // overrides only satisfy the interface.
  base::Result<std::u16string> paired_selector(platform::BluetoothClass) override { throw std::runtime_error("broken"); }
  base::Result<platform::Async<platform::DeviceInformationList>> find_all(std::u16string_view) override { return base::err(""); }
  base::Result<platform::Async<std::unique_ptr<platform::BluetoothDeviceHandle>>> from_id(platform::BluetoothClass,
                                                                                           std::u16string_view) override {
    return base::err("");
  }
};

TEST(ControlBtList, AThreadThatEndsAbnormallyGivesError) {
  ThrowingBluetooth bt;
  // The exception must come back as an ordinary failed result with the text "error". If it escaped
  // the function of a std::thread, it would end the whole process.
  const auto r = control::control_bt_list(bt);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "error");
}

}  // namespace
