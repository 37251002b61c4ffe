// How much of a monitor the windows above the desktop leave uncovered: a 48 x 27 grid of sample
// points over the monitor, one at the centre of each cell, and whether one window covers it all.
// From that and the settings, a monitor's playback status.
#pragma once

#include <cstdint>
#include <span>

#include "platform/types.h"
#include "state/payloads.h"
#include "desk/cover.h"

namespace wall {

inline constexpr int kSampleColumns = 48;
inline constexpr int kSampleRows = 27;
inline constexpr std::uint32_t kSamplePoints = kSampleColumns * kSampleRows;  // 1296

struct Coverage {
  std::uint32_t uncovered = kSamplePoints;  // sample points no window contains
  bool full = false;                        // one window contains the whole monitor
};

// `monitor` as its rectangle (left, top, right, bottom); windows in any order.
Coverage monitor_coverage(const platform::Rect& monitor, std::span<const desk::WindowRect> windows);

// The uncovered share in percent, rounded to a multiple of 5.
std::uint32_t visible_percent(std::uint32_t uncovered);

// The status of one monitor: the first reason that applies of empty (no assignment), paused
// (everything paused by hand), battery, visible (at least 0.005 of it uncovered; it plays),
// fullscreen (one window covers it all) and covered.
state::WallStatus wall_status(bool assigned, bool paused_all, bool on_battery, const Coverage& c);

}  // namespace wall
