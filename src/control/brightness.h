// The display brightness through WMI in a hidden PowerShell: reading the first display's level
// and setting every display's level. Each run is ended when its time limit passes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/system.h"

namespace control {

inline constexpr std::string_view kReadBrightnessScript =
    "(Get-CimInstance -Namespace root/WMI -ClassName WmiMonitorBrightness -ErrorAction SilentlyContinue | "
    "Select-Object -First 1).CurrentBrightness";

// Runs the script in PowerShell without a console window: its standard output as UTF-8 (invalid
// sequences replaced), trimmed; none when it could not start, ran past `limit` or printed only
// white space.
std::optional<std::string> run_powershell(platform::Processes& processes, const std::string& script,
                                          std::chrono::milliseconds limit);

// The first line of the read script's output as an unsigned 32-bit decimal (an optional "+",
// digits only); none otherwise.
std::optional<std::uint32_t> parse_brightness(std::string_view output);

// The percent for a slider value: rounded half away from zero, then clamped to 0..100.
std::uint32_t brightness_level(double value);
// The set script, which prints "ok" only once every display took the level.
std::string set_brightness_script(std::uint32_t level);

std::optional<std::uint32_t> read_brightness(platform::Processes& processes, std::chrono::milliseconds limit);
// The brightness error text when the display does not take it or PowerShell did not finish.
base::Status set_brightness(platform::Processes& processes, double value, std::chrono::milliseconds limit);

}  // namespace control
