/*
 * Works out from one tick's frame whether the cursor is on the control centre or in its reveal
 * strip, and hands both answers to strip_reveal_step with the state kept between ticks.
 */
#include "control/control_watch_rules.h"

#include <algorithm>

namespace control {
using overlay::px;

std::vector<platform::Point> control_cover_points(const HitRect& pill, const ControlOrigin& o) {
  if (!(pill.w > 0)) return {};
  const double s = o.scale;
  const int y = px(o.y + static_cast<double>(px((pill.y + 0.5 * pill.h) * s)));
  std::vector<platform::Point> points;
  // With origin x 1350, scale 1.5 and a pill at x 100 of width 200, the points fall at 1560, 1650
  // and 1740.
  for (const double f : {0.2, 0.5, 0.8}) points.push_back({px(o.x + static_cast<double>(px((pill.x + f * pill.w) * s))), y});
  return points;
}

bool in_reveal_strip(const overlay::Screen& screen, const ControlOrigin& o, platform::Point c) {
  const double s = screen.scale;
  const std::int64_t mx = screen.rect.left, mw = std::int64_t{screen.rect.right} - screen.rect.left;
  // On a monitor from 0 to 1920 at scale 1 the strip runs from 1190 to 1868.
  const std::int64_t from = mx + mw / 2 + px(230 * s), to = mx + mw - px(52 * s);
  const std::int64_t depth = std::int64_t{o.y} + px(std::max(3 * s, 2.0));
  return from <= c.x && c.x <= to && c.y <= depth;
}

bool in_control_zone(const Zones& z, const ControlOrigin& o, platform::Point c) {
  return control_zone_contains(z.pill, c.x, c.y, o, kPillMargin) ||
         (z.panel && control_zone_contains(*z.panel, c.x, c.y, o, kPanelMargin));
}

overlay::Want control_step(const overlay::Frame& f, const Zones& zones, const ControlOrigin& origin, ControlWatch& local) {
  // Without a cursor position both tests are false.
  const bool in_zone = f.cursor && in_control_zone(zones, origin, *f.cursor);
  const bool in_strip = f.cursor && in_reveal_strip(f.screen, origin, *f.cursor);
  return overlay::strip_reveal_step(f, in_zone, in_strip, local);
}

}  // namespace control
