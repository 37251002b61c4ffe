/*
 * Holds the dock watcher's geometry and timing rules, without any window calls. dock_zone turns
 * the placement and the page's rectangle into a zone in physical pixels, described by a range
 * along the screen edge and a depth measured inward from it, so that one set of tests serves all
 * three edges. dock_step classifies the cursor against that zone and decides hovering and
 * visibility, keeping its timers in the caller's DockWatch between frames. dock_state_differs
 * separately decides whether a state is worth sending.
 */
#include "dock/dock_watch_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace dock {
using overlay::px_round;

namespace {

int sat32(std::int64_t v) {
  // Sums are made in 64 bits and limited here, so extreme coordinates stop at the int range
  // instead of overflowing.
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool within(std::int64_t v, std::int64_t lo, std::int64_t hi) { return lo <= v && v <= hi; }

}  // namespace

DockEdge dock_edge(std::string_view position) {
  if (position == "left") return DockEdge::kLeft;
  if (position == "right") return DockEdge::kRight;
  return DockEdge::kBottom;
}

std::optional<DockZone> dock_zone(const DockGeometry& g) {
  // Written as a negated comparison so that a width that is not a number is refused along with
  // zero and negative ones.
  if (!g.placed.valid() || !(g.hit.w > 0)) return std::nullopt;
  const double s = g.placed.scale;
  const std::int64_t top = px_round(g.hit.y * s), bottom = px_round((g.hit.y + g.hit.h) * s);
  const std::int64_t left = px_round(g.hit.x * s), right = px_round((g.hit.x + g.hit.w) * s);
  DockZone z;
  z.edge = dock_edge(g.placed.position);
  z.x0 = g.placed.x;
  z.y0 = g.placed.y;
  z.scale = s;
  // The band is 380 logical pixels deep, so 570 at scale 1.5. At the bottom edge and scale 1, a
  // rectangle starting at y 300 has depth 380 - 300 = 80.
  z.band = px_round(380 * s);
  switch (z.edge) {
    case DockEdge::kBottom:
      z.a0 = sat32(z.x0 + left);
      z.a1 = sat32(z.x0 + right);
      z.depth = sat32(z.band - top);
      break;
    case DockEdge::kLeft:
      z.a0 = sat32(z.y0 + top);
      z.a1 = sat32(z.y0 + bottom);
      z.depth = sat32(right);
      break;
    case DockEdge::kRight:
      z.a0 = sat32(z.y0 + top);
      z.a1 = sat32(z.y0 + bottom);
      z.depth = sat32(z.band - left);
      break;
  }
  return z;
}

std::vector<platform::Point> dock_cover_points(const DockZone& z) {
  // The points lie 6 logical pixels from the zone's inner side, towards the screen edge.
  const std::int64_t inside = std::int64_t{z.depth} - px_round(6 * z.scale);
  std::vector<platform::Point> points;
  points.reserve(7);
  for (std::int64_t i = 0; i < 7; ++i) {
    // Takes the middle of each of seven equal parts: a range of 0 to 700 gives 50, 150 and so on
    // to 650.
    const int along = sat32(z.a0 + (std::int64_t{z.a1} - z.a0) * (2 * i + 1) / 14);
    switch (z.edge) {
      case DockEdge::kBottom: points.push_back({along, sat32(std::int64_t{z.y0} + z.band - inside)}); break;
      case DockEdge::kLeft: points.push_back({sat32(z.x0 + inside), along}); break;
      case DockEdge::kRight: points.push_back({sat32(std::int64_t{z.x0} + z.band - inside), along}); break;
    }
  }
  return points;
}

CursorZones cursor_zones(const DockZone& z, std::optional<platform::Point> cursor, bool shown) {
  if (!cursor) return {};
  std::int64_t depth = 0, along = 0;
  // Depth is 0 at the band's outer side and grows inward; beyond that side it is negative.
  switch (z.edge) {
    case DockEdge::kBottom:
      depth = std::int64_t{z.y0} + z.band - cursor->y;
      along = cursor->x;
      break;
    case DockEdge::kLeft:
      depth = std::int64_t{cursor->x} - z.x0;
      along = cursor->y;
      break;
    case DockEdge::kRight:
      depth = std::int64_t{z.x0} + z.band - cursor->x;
      along = cursor->y;
      break;
  }
  const double s = z.scale;
  // The along-range widened by `by` logical pixels to either side.
  auto along_within = [&](double by) {
    const std::int64_t w = px_round(by * s);
    return within(along, std::int64_t{z.a0} - w, std::int64_t{z.a1} + w);
  };
  CursorZones c;
  // Hover needs a shown dock and, unlike the zones below, a depth of at least 0.
  c.hover = shown && within(along, z.a0, z.a1) && within(depth, 0, std::int64_t{z.depth} + 2);
  // No lower bound: a cursor beyond the edge (a monitor below) is at the edge too.
  c.edge = depth <= std::max(2, px_round(3 * s)) && along_within(40);
  c.margin = depth <= std::int64_t{z.depth} + px_round(60 * s) && along_within(80);
  c.drag = depth <= std::int64_t{z.depth} + px_round(80 * s) && along_within(60);
  return c;
}

bool hiding_wanted(std::string_view autohide, bool covered) {
  if (autohide == "always") return true;
  // Any value other than "always" and "never" hides the dock only while it is covered.
  return autohide != "never" && covered;
}

overlay::Want dock_step(const overlay::Frame& f, const DockZone& zone, std::string_view autohide, DockWatch& local) {
  const Instant now = f.now;
  const CursorZones c = cursor_zones(zone, f.cursor, f.shown == true);

  bool drag = false;
  if (c.drag && f.left_down) {
    // The time of the first frame is kept while the button stays down in the drag zone; leaving or
    // releasing starts the hold afresh.
    if (!local.press_since) local.press_since = now;
    drag = now - *local.press_since >= kDragHold;
  } else {
    local.press_since.reset();
  }

  if (c.edge) {
    if (!local.edge_since) local.edge_since = now;
    // Touching the edge is not enough: the cursor must stay for the dwell time, which has its own
    // value under a fullscreen window. After that each frame renews near_at.
    if (now - *local.edge_since >= (f.fullscreen ? kEdgeDwellFullscreen : kEdgeDwell)) local.near_at = now;
  } else {
    local.edge_since.reset();
  }
  if (c.hover || drag) local.near_at = now;
  // The margin only prolongs nearness that hover, a drag or the edge began; outside it, nearness
  // lasts kNearFor after the last renewal.
  const bool nearby = local.near_at && (c.margin || now - *local.near_at < kNearFor);
  if (!nearby) local.near_at.reset();

  // A fullscreen window makes the dock hide even when the setting is "never".
  const bool visible = (hiding_wanted(autohide, f.covered) || f.fullscreen) ? nearby : true;
  return overlay::Want{c.hover, !(c.hover || c.edge || drag), visible, local.hide.step(f, visible, kHideDelay)};
}

bool dock_state_differs(const std::optional<state::DockState>& last, const state::DockState& next) {
  if (!last) return true;
  const state::DockState& a = *last;
  // Unequal, or either not a number.
  if (!(a.mag_level == next.mag_level)) return true;
  if (a.size != next.size || a.magnify != next.magnify || a.mac != next.mac || a.glass_icons != next.glass_icons ||
      a.autohide != next.autohide || a.position != next.position || a.tint != next.tint ||
      a.tint_color != next.tint_color || a.items.size() != next.items.size())
    return true;
  // The sizes were found equal above, so one index serves both lists, and a mere change of order
  // counts as a difference.
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const auto &x = a.items[i], &y = next.items[i];
    if (x.key != y.key || x.name != y.name || x.kind != y.kind || x.pinned != y.pinned || x.fixed != y.fixed ||
        x.running != y.running || x.active != y.active)
      return true;
  }
  return false;
}

}  // namespace dock
