/*
 * Keeps the shell's one zone record and converts between the page's CSS pixels and physical screen
 * pixels.
 */
#include "control/control_zones.h"

#include "overlay/watcher.h"

namespace control {

std::shared_ptr<ControlZones> control_zones(shell::Shell& shell) {
  if (auto zones = shell.state<ControlZones>()) return zones;
  shell.manage<ControlZones>(std::make_shared<ControlZones>());  // the first one made stays
  return shell.state<ControlZones>();
}

ControlOrigin control_origin(const Monitor& m) {
  // At scale 1.25 the window is 475 pixels wide, so on a 1920 pixel monitor at x 0 its left edge
  // is 1445.
  const std::int64_t r = overlay::px_round(kWindowW * m.scale);
  return {overlay::px(static_cast<double>(m.x + std::int64_t{m.width} - r)), m.y, m.scale};
}

bool control_zone_contains(const HitRect& r, std::int32_t cx, std::int32_t cy, const ControlOrigin& o, double m) {
  // Written as a negation so that a NaN width is refused too.
  if (!(r.w > 0)) return false;
  const double s = o.scale, x = cx, y = cy;
  const double left = o.x + (r.x - m) * s, right = o.x + (r.x + r.w + m) * s;
  const double top = o.y + (r.y - m) * s - m * s, bottom = o.y + (r.y + r.h + m) * s;
  return left <= x && x <= right && top <= y && y <= bottom;
}

}  // namespace control
