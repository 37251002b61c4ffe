// The menu bar's own rules for the overlay watcher, as pure functions. The bar is solid inside the
// page's bar strip (4 CSS pixels around it) and its open drop-down (6 around it), the top edge
// reaching 2 physical pixels further up. It is shown unless other windows cover it or a
// full-screen application covers the monitor; then it stays tucked away except for 800 ms after a
// reveal: the cursor resting 110 ms (400 ms over a full-screen application) in the strip along the
// top edge of the monitor's left half, or hovering the bar while it is shown. Over a full-screen
// application the window itself is hidden while tucked away.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "base/json_args.h"
#include "menubar/records.h"
#include "overlay/strip_reveal.h"
#include "overlay/watcher.h"

namespace menubar {

using overlay::Instant;

inline constexpr double kBarMargin = 4;
inline constexpr double kDropMargin = 6;

// The monitor's physical origin and scale.
struct MonitorOrigin {
  int x = 0, y = 0;
  double scale = 1.0;
};

// Whether the cursor (physical pixels) lies in `rect` (CSS pixels of the window at the monitor's
// top-left corner) widened by `margin`; never for a rectangle without width.
bool menubar_zone_contains(const base::HitRect& rect, int cursor_x, int cursor_y, const MonitorOrigin& monitor,
                           double margin);

// Whether the cursor is in the reveal strip at the top edge of the monitor's left half.
bool in_reveal_strip(const overlay::Screen& screen, platform::Point cursor);

// The three points on the bar's middle line whose covering tucks the bar away; none while the
// bar has no width.
std::vector<platform::Point> bar_cover_points(const base::HitRect& bar, const overlay::Screen& screen);

// The rules' state between ticks; a fresh start clears it.
using MenuBarWatch = overlay::StripReveal;

// One tick of the rules.
overlay::Want menubar_step(const overlay::Frame& frame, const MenuBarZones& zones, MenuBarWatch& local);

}  // namespace menubar
