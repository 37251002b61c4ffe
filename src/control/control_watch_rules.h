// The control centre's own rules for the overlay watcher, as pure functions. The cursor hovers
// the pill (margin 4) or the open panel (margin 6) only once the page was told the pill is
// visible. The pill is shown unless other windows cover it or a full-screen application covers
// the monitor; it is revealed for 800 ms by hovering, or by the cursor resting in a strip along
// the top edge of the monitor's right half (110 ms, 400 ms over a full-screen application). Over
// a full-screen application the window itself is hidden while the pill is tucked away.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "control/control_zones.h"
#include "overlay/strip_reveal.h"
#include "overlay/watcher.h"

namespace control {

using overlay::Instant;

inline constexpr double kPillMargin = 4;
inline constexpr double kPanelMargin = 6;

// The cover tests on ticks 3, 13, 23, ...; the visible flag told again every 2 s, on ticks 7, 47, ...
inline constexpr overlay::Schedule kControlSchedule{3, 40, 7};

// The three points on the pill's middle line whose covering tucks it away; none before the page
// has reported a pill.
std::vector<platform::Point> control_cover_points(const HitRect& pill, const ControlOrigin& origin);

// Whether the cursor is in the reveal strip of the monitor `screen`, the window at `origin`.
bool in_reveal_strip(const overlay::Screen& screen, const ControlOrigin& origin, platform::Point cursor);

// Whether the cursor is over the pill or the stored panel.
bool in_control_zone(const Zones& zones, const ControlOrigin& origin, platform::Point cursor);

// The rules' state between ticks.
using ControlWatch = overlay::StripReveal;

// One tick of the rules.
overlay::Want control_step(const overlay::Frame& frame, const Zones& zones, const ControlOrigin& origin,
                           ControlWatch& local);

}  // namespace control
