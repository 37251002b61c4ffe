#include "control/control_state.h"

#include <cmath>

#include "base/json.h"
#include "desk/power_state.h"
#include "state/settings_json.h"
#include "control/brightness.h"
#include "control/device_calls.h"
#include "control/radios.h"
#include "control/wifi_name.h"
#include "control/volume.h"
#include "state/lang.h"

namespace control {

namespace {
constexpr state::TextTriple kUnknown{"unknown", "desconocido", "inconnu"};
// RadioKind of Windows.Devices.Radios.
constexpr int kWifiKind = 1, kBluetoothKind = 3;
}  // namespace

base::Json control_state_json(const ControlState& s) {
  auto flag = [](std::optional<bool> v) { return v ? base::Json(*v) : base::Json(); };
  return base::Json{
      {"volume", s.volume && std::isfinite(*s.volume) ? state::f32_json(*s.volume) : base::Json()},
      {"muted", s.muted},
      {"wifi", flag(s.wifi)},
      {"wifiName", s.wifi_name ? base::Json(*s.wifi_name) : base::Json()},
      {"bluetooth", flag(s.bluetooth)},
      {"brightness", s.brightness ? base::Json(*s.brightness) : base::Json()},
      {"battery", s.battery ? base::Json::array({s.battery->first, s.battery->second}) : base::Json()}};
}

RadioReading radio_reading_thread(platform::RadioApi& api, std::chrono::milliseconds limit) {
  const auto radios = list_radios(api, limit);
  return {radio_state(radios, kWifiKind), radio_state(radios, kBluetoothKind)};
}

namespace {
using NameCall = PendingCall<std::optional<std::string>>;
// The radios and, while the Wi-Fi radio is on, the name's call, queued by the radio worker as
// soon as it knows so that the snapshot does not wait for the radios before asking.
struct RadiosAndName {
  RadioReading radios;
  std::optional<NameCall> name;
};
}  // namespace

ControlState read_control_state(shell::Shell& shell, platform::Platform& platform, bool brightness) {
  auto calls = device_calls(shell);
  const Limits limits = calls->limits();
  // A read that does not answer in time leaves only its own part at the default; a sound read
  // that hangs is waited on by the later snapshots, not asked again.
  auto volume = calls->start_shared<VolumeReading>(
      Device::kSound, "volume", [&platform] { return read_volume(platform.audio()); }, limits.device);
  auto radios = calls->start<RadiosAndName>(
      Device::kRadios,
      [&platform, &owner = *calls, limit = limits.device] {
        RadiosAndName r{radio_reading_thread(platform.radio_api(), limit), std::nullopt};
        if (r.radios.wifi == true)
          r.name = owner.start<std::optional<std::string>>(
              Device::kNetwork, [&platform] { return wifi_name_thread(platform.network_information()); }, limit);
        return r;
      },
      limits.device);

  ControlState s;
  // PowerShell runs in its own process within its own limit, here while the devices are read.
  if (brightness) s.brightness = read_brightness(platform.processes(), limits.powershell);
  const auto power = desk::battery_status(platform.power());
  if (power.state != desk::PowerState::kUnknown) s.battery = std::pair{power.state == desk::PowerState::kOnMains, power.percent};
  if (auto r = radios.wait(); r.value) {
    s.wifi = r.value->radios.wifi;
    s.bluetooth = r.value->radios.bluetooth;
    if (r.value->name)
      if (auto name = r.value->name->wait(); name.value) s.wifi_name = *name.value;
  }
  if (auto v = volume.wait(); v.value) {
    s.volume = v.value->volume;
    s.muted = v.value->muted;
  }
  return s;
}

base::Status control_set(shell::Shell& shell, platform::Platform& platform, std::string_view what, double value) {
  auto calls = device_calls(shell);
  if (what == "volume") {
    const float level = static_cast<float>(value);
    return device_answer(
        calls->run<base::Status>(Device::kSound, [&platform, level] { return set_volume_thread(platform.audio(), level); }));
  }
  if (what == "mute") {
    const bool muted = value > 0.5;
    return device_answer(
        calls->run<base::Status>(Device::kSound, [&platform, muted] { return set_mute_thread(platform.audio(), muted); }));
  }
  if (what == "wifi" || what == "bluetooth")
    return set_radio(platform.radio_api(), what == "wifi" ? 0 : 1, value > 0.5, calls->limits().device);
  if (what == "brightness") return set_brightness(platform.processes(), value, calls->limits().powershell);
  return state::text_error(kUnknown);
}

}  // namespace control
