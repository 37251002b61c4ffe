// control_state and control_set: one snapshot of the quick status the pill and the panel show,
// and one change from the panel (volume, mute, radios, brightness). Device work runs on the
// device workers of DeviceCalls and PowerShell in its own process, each within its time limit, so
// one device that does not answer leaves its part at the default and never holds the caller.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "base/result.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace control {

struct ControlState {
  std::optional<float> volume;
  bool muted = false;
  std::optional<bool> wifi;
  std::optional<std::string> wifi_name;
  std::optional<bool> bluetooth;
  std::optional<std::uint32_t> brightness;
  std::optional<std::pair<bool, int>> battery;  // plugged, percent
  friend bool operator==(const ControlState&, const ControlState&) = default;
};

// The first Wi-Fi and Bluetooth radios: on, off, or none when there is no such radio.
struct RadioReading {
  std::optional<bool> wifi;
  std::optional<bool> bluetooth;
};

// {"volume","muted","wifi","wifiName","bluetooth","brightness","battery"}, the volume as the
// shortest decimal of its 32-bit float and null when it is not finite.
base::Json control_state_json(const ControlState& state);

// The radios' part of the snapshot, run on the radio worker; each wait on the radios within `limit`.
RadioReading radio_reading_thread(platform::RadioApi& api, std::chrono::milliseconds limit);

// The snapshot; the brightness only when asked for, since it starts PowerShell. The sound output,
// the radios (then the Wi-Fi name) and the brightness are read side by side, each within its own
// limit.
ControlState read_control_state(shell::Shell& shell, platform::Platform& platform, bool brightness);
// One change: "volume", "mute", "wifi", "bluetooth" or "brightness".
base::Status control_set(shell::Shell& shell, platform::Platform& platform, std::string_view what, double value);

}  // namespace control
