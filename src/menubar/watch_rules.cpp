/*
 * Works out, from one tick's cursor, screen and page rectangles, what the menu bar overlay should
 * do, without touching a window itself. The page's rectangles come in CSS pixels, so they are
 * scaled and shifted by the monitor's origin before they meet physical pixels. menubar_step joins
 * the zone and strip tests and passes both answers to the shared strip_reveal_step, along with the
 * state kept between ticks.
 */
#include "menubar/watch_rules.h"

#include <algorithm>
#include <cstdint>

namespace menubar {
using overlay::px;

bool menubar_zone_contains(const base::HitRect& r, int cx, int cy, const MonitorOrigin& m, double margin) {
  // Written as a negation so that a NaN width is refused as well.
  if (!(r.w > 0)) return false;
  const double s = m.scale;
  const double left = (r.x - margin) * s + m.x, right = (r.x + r.w + margin) * s + m.x;
  const double top = (r.y - margin) * s + m.y - 2, bottom = (r.y + r.h + margin) * s + m.y;
  return left <= cx && cx <= right && top <= cy && cy <= bottom;
}

bool in_reveal_strip(const overlay::Screen& screen, platform::Point c) {
  const double s = screen.scale;
  const std::int64_t x = screen.rect.left, y = screen.rect.top;
  const std::int64_t w = std::int64_t{screen.rect.right} - screen.rect.left;
  const std::int64_t depth = px(std::max(3 * s, 2.0));
  // On a 1920 pixel wide monitor at 0 with scale 1 the strip ends at 960 - 230 = 730, short of the
  // middle.
  const std::int64_t end = x + px(static_cast<double>(w) / 2) - px(230 * s);
  return c.y <= y + depth && x <= c.x && c.x <= end;
}

std::vector<platform::Point> bar_cover_points(const base::HitRect& bar, const overlay::Screen& screen) {
  if (!(bar.w > 0)) return {};
  const double s = screen.scale;
  const int y = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{screen.rect.top} + px((bar.y + 0.5 * bar.h) * s),
                                                          INT32_MIN, INT32_MAX));
  std::vector<platform::Point> points;
  // A bar at x 100 and 1000 wide gives 250, 600 and 950 at scale 1 and origin 0.
  for (const double f : {0.15, 0.5, 0.85}) {
    const std::int64_t x = std::int64_t{screen.rect.left} + px((bar.x + f * bar.w) * s);
    points.push_back({static_cast<int>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX)), y});
  }
  return points;
}

overlay::Want menubar_step(const overlay::Frame& f, const MenuBarZones& zones, MenuBarWatch& local) {
  bool in_zone = false;
  if (f.cursor) {
    const auto [cx, cy] = *f.cursor;
    const MonitorOrigin origin{f.screen.rect.left, f.screen.rect.top, f.screen.scale};
    in_zone = menubar_zone_contains(zones.bar, cx, cy, origin, kBarMargin) ||
              (zones.drop && menubar_zone_contains(*zones.drop, cx, cy, origin, kDropMargin));
  }
  const bool in_strip = f.cursor && in_reveal_strip(f.screen, *f.cursor);
  return overlay::strip_reveal_step(f, in_zone, in_strip, local);
}

}  // namespace menubar
