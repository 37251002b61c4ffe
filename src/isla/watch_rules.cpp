/*
 * Decides on each tick whether the island is hovered, expanded, visible and open to clicks.
 * isla_step measures the cursor against zones, then handles hover, drag, edge dwell, collapse and
 * hold in that order, since later steps read what earlier ones wrote. IslaWatch carries the timers
 * and must be the same object from tick to tick. The step takes no lock, so the caller must keep
 * others off both states meanwhile.
 */
#include "isla/watch_rules.h"

#include <algorithm>
#include <cstdlib>

namespace isla {
using overlay::px;
using overlay::px_round;

// Sizes are logical pixels times the scale: at 1.5 the edge zone reaches 345 pixels to each side.
// Its depth is at least 2 physical pixels, however small the scale.
IslaZones isla_zones(const overlay::Screen& screen, double offset, double solid_w, double solid_h) {
  const double s = screen.scale;
  IslaZones z;
  z.cx = screen.rect.left + screen.rect.width() / 2;
  z.edge_depth = px(std::max(3 * s, 2.0));
  z.edge_half = px(230 * s);
  z.near_depth = px(90 * s);
  z.near_half = px(260 * s);
  z.drag_depth = px(170 * s);
  z.drag_half = px(330 * s);
  z.drag_move = px(40 * s);
  // Half the solid width plus a 2-pixel margin: 200 wide at scale 1.5 gives 152. The depth below
  // counts from the monitor's top, so it includes the gap above the island.
  z.hover_half = px(solid_w * s * 0.5) + 2;
  z.hover_depth = px_round(s * offset) + px(solid_h * s) + 2;
  return z;
}

// On a 1920-pixel monitor starting at 0, at scale 1, the points are (960, 20), (850, 20) and
// (1070, 20).
std::vector<platform::Point> isla_cover_points(const overlay::Screen& screen) {
  const int cx = screen.rect.left + screen.rect.width() / 2;
  const int py = screen.rect.top + px(20 * screen.scale);
  const int side = px(110 * screen.scale);
  return {{cx, py}, {cx - side, py}, {cx + side, py}};
}

overlay::Want isla_step(const overlay::Frame& f, double offset, IslaWatch& local, IslaShared& shared) {
  const Instant now = f.now;
  const int top = f.screen.rect.top;
  const IslaZones z = isla_zones(f.screen, offset, shared.solid_w, shared.solid_h);
  const auto& c = f.cursor;
  // The zeros only fill in for a missing cursor; each zone test checks `c` first.
  const long dx = c ? std::labs(static_cast<long>(c->x) - z.cx) : 0;
  const long qy = c ? c->y : 0;
  const bool edge = c && qy <= top + z.edge_depth && dx <= z.edge_half;
  const bool nearby = c && qy <= top + z.near_depth && dx <= z.near_half;

  // Hover: the solid area, centred, from the monitor's top edge down, only while shown.
  const bool hover = f.shown == true && c && dx <= z.hover_half && qy >= top && qy <= top + z.hover_depth;
  // Leaving the solid area and the near zone together collapses the island at once, without the
  // 600 ms wait further down.
  if (hover != f.hovering) {
    shared.hover = hover;
    if (!hover && !nearby) shared.expanded = false;
  }

  // A drag: the button held in the drag zone for 200 ms, moved more than 40 logical pixels.
  bool drag = false;
  if (c && qy <= top + z.drag_depth && dx <= z.drag_half && f.left_down) {
    if (!local.drag_since) local.drag_since = now;
    if (!local.drag_anchor) local.drag_anchor = *c;
    // Sideways and vertical movement are added up: 25 across and 20 down make 45, enough at scale
    // 1.
    const long moved = std::labs(static_cast<long>(c->x) - local.drag_anchor->x) +
                       std::labs(static_cast<long>(c->y) - local.drag_anchor->y);
    drag = moved > z.drag_move && now - *local.drag_since >= kDragHold;
  } else {
    // Letting go or leaving the zone starts both the time and the distance afresh.
    local.drag_since.reset();
    local.drag_anchor.reset();
  }
  if (drag) {
    shared.expanded = true;
    // Renewed on each tick of the drag, so the collapse time counts from its last one.
    shared.expanded_at = now;
  }

  if (edge) {
    if (!local.edge_since) local.edge_since = now;
    const auto dwell = f.fullscreen ? kEdgeDwellFullscreen : kEdgeDwell;
    if (!shared.expanded && now - *local.edge_since >= dwell) {
      shared.expanded = true;
      shared.expanded_at = now;
    }
  } else {
    local.edge_since.reset();
  }

  // The drag zone is larger than the near zone, so a drag can expand the island with the cursor
  // outside the latter; the time since expanded_at then keeps it open.
  if (shared.expanded && !nearby && !shared.hover && (!shared.expanded_at || now - *shared.expanded_at > kCollapseAfter))
    shared.expanded = false;

  bool held = false;
  // A hold that has run out is cleared; a running one shows the island, over a full-screen
  // application only when it is important.
  if (shared.hold_until && now >= *shared.hold_until)
    shared.hold_until.reset();
  else if (shared.hold_until)
    held = f.fullscreen ? shared.hold_important : true;

  const bool visible = !f.covered || shared.hover || shared.expanded || held;
  // Being expanded is not enough to take clicks: that needs hover or a drag.
  return overlay::Want{hover, !(hover || drag), visible, local.hide.step(f, visible, kHideDelay)};
}

}  // namespace isla
