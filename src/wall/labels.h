// Monitor indexes as the settings, the window labels and the page commands write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wall {

// An unsigned decimal number of 64 bits: digits only, one leading "+" allowed.
std::optional<std::uint64_t> parse_index(std::string_view text);

// "wall-" and the index: the label of a monitor's wallpaper window.
std::string wall_label(std::uint64_t index);

// The monitor of a label: every leading "wall-" removed, the rest read by parse_index; anything
// else is monitor 0.
std::uint64_t monitor_from_label(std::string_view label);

}  // namespace wall
