// The dock's own rules for the overlay watcher, as pure functions. The dock's solid zone is an
// along-range parallel to its screen edge and a depth from that edge inwards, both from the last
// placement and the page's hit rectangle. The cursor hovers the zone only once the page was told
// the dock is visible; resting at the screen edge (120 ms, 400 ms over a full-screen
// application), hovering or dragging a file towards it (the button held 200 ms) makes the dock
// near, and it stays near while the cursor is within a margin around the zone or for 700 ms after.
// "always" tucks the dock away unless near, "never" keeps it shown, and every other value does so
// while other windows cover it; over a full-screen application it is shown only while near, and
// the window itself is hidden 450 ms after it was reported tucked away.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "dock/dock_shared.h"
#include "overlay/watcher.h"
#include "state/payloads.h"

namespace dock {

using overlay::Instant;

inline constexpr std::chrono::milliseconds kEdgeDwell{120};
inline constexpr std::chrono::milliseconds kEdgeDwellFullscreen{400};
inline constexpr std::chrono::milliseconds kDragHold{200};
inline constexpr std::chrono::milliseconds kNearFor{700};
inline constexpr std::chrono::milliseconds kHideDelay{450};

enum class DockEdge { kBottom, kLeft, kRight };
// "left" and "right" exactly; anything else is the bottom.
DockEdge dock_edge(std::string_view position);

// The solid zone in physical pixels: [a0, a1] along the edge, `depth` from the edge inwards.
struct DockZone {
  DockEdge edge = DockEdge::kBottom;
  int x0 = 0, y0 = 0;  // the window's top-left corner
  double scale = 1.0;
  int band = 0;  // the window's thickness
  int a0 = 0, a1 = 0;
  int depth = 0;
  friend bool operator==(const DockZone&, const DockZone&) = default;
};
// None while the placement is invalidated or the page has not reported its rectangle.
std::optional<DockZone> dock_zone(const DockGeometry& geometry);

// The seven points, spread along the zone just inside its inner boundary, whose covering tucks
// the dock away.
std::vector<platform::Point> dock_cover_points(const DockZone& zone);

// Where the cursor is against the zone. `shown`: the page was last told the dock is visible.
struct CursorZones {
  bool hover = false;
  bool edge = false;
  bool margin = false;
  bool drag = false;  // the zone in which a held button counts as a drag
};
CursorZones cursor_zones(const DockZone& zone, std::optional<platform::Point> cursor, bool shown);

// Whether the dock is to be tucked away unless near, by `dockAutohide` and the cover test.
bool hiding_wanted(std::string_view autohide, bool covered);

// The rules' state between ticks; a fresh start clears it.
struct DockWatch {
  std::optional<Instant> edge_since;   // since when the cursor rests at the edge
  std::optional<Instant> near_at;      // the last edge dwell, hover or drag
  std::optional<Instant> press_since;  // when the button was first seen held in the drag zone
  overlay::DelayedHide hide;  // the window itself, over a full-screen application
};

// One tick of the rules.
overlay::Want dock_step(const overlay::Frame& frame, const DockZone& zone, std::string_view autohide, DockWatch& local);

// Whether `next` is to be sent after `last`: no state sent yet, or any field or item differs (a
// magLevel that is not a number always differs).
bool dock_state_differs(const std::optional<state::DockState>& last, const state::DockState& next);

}  // namespace dock
