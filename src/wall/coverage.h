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

// The coverage of one monitor, built up window by window in any order.
class MonitorCover {
 public:
  // `monitor` as its rectangle (left, top, right, bottom).
  explicit MonitorCover(const platform::Rect& monitor);
  // Whether a window at `r` would change the coverage: it holds a sample point no window added
  // so far holds, or it contains the whole monitor and none added so far did.
  bool would_change(const platform::Rect& r) const;
  void add(const platform::Rect& r);
  // No window can change it any more: every point covered, and one window over all of it.
  bool settled() const { return hit_ == kSamplePoints && full_; }
  Coverage coverage() const { return {kSamplePoints - hit_, full_}; }

 private:
  // The runs of columns [k0, k1) and rows [j0, j1) whose points `r` holds; false when it holds
  // none. The points of each axis only grow, so a window holds one run of each.
  bool runs(const platform::Rect& r, int& k0, int& k1, int& j0, int& j1) const;
  bool overlaps(const platform::Rect& r) const;
  bool contains_monitor(const platform::Rect& r) const;

  platform::Rect m_;
  std::int32_t px_[kSampleColumns], py_[kSampleRows];
  float columns_per_pixel_ = 0, rows_per_pixel_ = 0;  // for a first guess of a pixel's points
  void find_free_box();

  std::uint64_t covered_[kSampleRows] = {};  // one bit per column, one word per row
  std::uint32_t hit_ = 0;
  // The least rectangle of pixels around the points still free, edges included: a window
  // outside it holds none of them.
  platform::Rect free_box_;
  bool full_ = false;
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
