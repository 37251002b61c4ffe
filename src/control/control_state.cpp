#include "control/control_state.h"

#include <cmath>

#include "base/json.h"
#include "state/settings_json.h"
#include "control/brightness.h"
#include "control/device_calls.h"
#include "control/radios.h"
#include "control/wifi_name.h"
#include "control/volume.h"
#include "state/lang.h"
#include "wall/desktop.h"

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

AudioRadioReading audio_radio_state_thread(platform::Platform& platform, std::chrono::milliseconds limit) {
  AudioRadioReading r;
  const VolumeReading v = read_volume(platform.audio());
  r.volume = v.volume;
  r.muted = v.muted;
  const auto radios = list_radios(platform.radio_api(), limit);
  r.wifi = radio_state(radios, kWifiKind);
  r.bluetooth = radio_state(radios, kBluetoothKind);
  return r;
}

ControlState read_control_state(shell::Shell& shell, platform::Platform& platform, bool brightness) {
  auto calls = device_calls(shell);
  ControlState s;
  const auto limit = calls->limits().device;
  const auto reading = calls->run<AudioRadioReading>([&platform, limit] { return audio_radio_state_thread(platform, limit); });
  if (reading.value) {
    s.volume = reading.value->volume;
    s.muted = reading.value->muted;
    s.wifi = reading.value->wifi;
    s.bluetooth = reading.value->bluetooth;
  }
  // The name only while the Wi-Fi radio is on.
  if (s.wifi == true) {
    auto name = calls->run<std::optional<std::string>>([&platform] { return wifi_name_thread(platform.network_information()); });
    if (name.value) s.wifi_name = *name.value;
  }
  if (brightness) s.brightness = read_brightness(platform.processes(), calls->limits().powershell);
  const auto power = wall::battery_status(platform.power());
  if (power.state != wall::PowerState::kUnknown) s.battery = std::pair{power.state == wall::PowerState::kOnMains, power.percent};
  return s;
}

base::Status control_set(shell::Shell& shell, platform::Platform& platform, std::string_view what, double value) {
  auto calls = device_calls(shell);
  if (what == "volume") {
    const float level = static_cast<float>(value);
    return device_answer(calls->run<base::Status>([&platform, level] { return set_volume_thread(platform.audio(), level); }));
  }
  if (what == "mute") {
    const bool muted = value > 0.5;
    return device_answer(calls->run<base::Status>([&platform, muted] { return set_mute_thread(platform.audio(), muted); }));
  }
  if (what == "wifi" || what == "bluetooth")
    return set_radio(platform.radio_api(), what == "wifi" ? 0 : 1, value > 0.5, calls->limits().device);
  if (what == "brightness") return set_brightness(platform.processes(), value, calls->limits().powershell);
  return state::text_error(kUnknown);
}

}  // namespace control
