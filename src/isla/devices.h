// Newly connected Bluetooth devices: the device thread asks Windows through PowerShell for the
// Bluetooth devices present, and each name that was not there at the last poll is announced to
// the island as isla:device, holding the island open for 5 s. notch_test_device announces one
// of eleven samples in turn.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "isla/env.h"
#include "state/payloads.h"

namespace isla {

inline constexpr std::chrono::seconds kDeviceTick{30};
// A name announced less than this ago is not announced again.
inline constexpr std::chrono::seconds kDeviceRepeat{600};
// The longest a PowerShell run may take before it is ended.
inline constexpr std::chrono::milliseconds kDeviceScriptLimit{20'000};

inline constexpr std::string_view kBluetoothScript =
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8; Get-PnpDevice -Class Bluetooth -Status OK -ErrorAction "
    "SilentlyContinue | Where-Object { $_.InstanceId -like 'BTHENUM\\DEV_*' -or $_.InstanceId -like 'BTHLE\\DEV_*' } "
    "| Select-Object -ExpandProperty FriendlyName | ConvertTo-Json -Compress";

// "headphones", "speaker", "keyboard", "mouse" or "device", from words in the name.
std::string device_kind(std::string_view name);
// The names in the script's output: one JSON text, or the texts of a JSON array; none otherwise.
std::vector<std::string> device_names(std::string_view output);
// Runs the script, ended after `limit`; no names when it cannot run, fails or prints no JSON.
std::vector<std::string> poll_device_names(platform::Processes& processes, std::chrono::milliseconds limit);

// The device thread's memory of the last poll and of when each name was announced.
class DeviceWatch {
 public:
  using Instant = std::chrono::nanoseconds;
  // The devices of this poll to announce; the first poll only remembers the names present.
  std::vector<state::DeviceInfo> poll(const std::vector<std::string>& names, Instant now);

 private:
  std::optional<std::vector<std::string>> previous_;
  std::map<std::string, Instant> announced_;
};

// Sends isla:device to the island and holds it open for 5 s.
void announce_device(shell::Shell& shell, const state::DeviceInfo& device);

// The device thread: a poll every 30 s while the island is on.
void run_device_feed(const Env& env, std::stop_token stop, std::chrono::milliseconds script_limit = kDeviceScriptLimit);

const std::array<state::DeviceInfo, 11>& sample_devices();
// Announces the next sample; the counter lives with the shell, so concurrent calls get
// distinct samples.
void notch_test_device(shell::Shell& shell);

}  // namespace isla
