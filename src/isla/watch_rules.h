// The island's own rules for the overlay watcher, as one pure step: from a tick's frame, the
// island's top offset, the watcher's local state and the shared IslaState fields, what the
// island wants. The island expands after the cursor rests at the top edge (120 ms, 350 ms with a
// full-screen application in front) or under a drag, collapses when the cursor leaves, takes
// clicks only over its solid area or during a drag, and is tucked away (reported invisible)
// while other windows cover it unless it is hovered, expanded or held; over a full-screen
// application the window is hidden 450 ms after it was reported invisible.
#pragma once

#include <optional>

#include "isla/isla_state.h"
#include "overlay/watcher.h"

namespace isla {

inline constexpr std::chrono::milliseconds kEdgeDwell{120};
inline constexpr std::chrono::milliseconds kEdgeDwellFullscreen{350};
inline constexpr std::chrono::milliseconds kDragHold{200};
inline constexpr std::chrono::milliseconds kCollapseAfter{600};
inline constexpr std::chrono::milliseconds kHideDelay{450};

// The rules' state between ticks; a fresh start clears it.
struct IslaWatch {
  std::optional<Instant> edge_since;  // since when the cursor rests in the edge zone
  std::optional<Instant> drag_since;  // when a held button was first seen in the drag zone
  std::optional<platform::Point> drag_anchor;  // the cursor then
  overlay::DelayedHide hide;  // the window itself, over a full-screen application
};

// The zones of one tick in physical pixels, from the monitor and the island's solid size.
struct IslaZones {
  int cx = 0;         // the monitor's horizontal centre
  int edge_depth = 0, edge_half = 0;
  int near_depth = 0, near_half = 0;
  int drag_depth = 0, drag_half = 0, drag_move = 0;
  int hover_half = 0, hover_depth = 0;
};
IslaZones isla_zones(const overlay::Screen& screen, double offset, double solid_w, double solid_h);

// The three points whose covering tucks the island away.
std::vector<platform::Point> isla_cover_points(const overlay::Screen& screen);

// One tick of the rules. Writes hover, expanded, expanded_at and a passed hold_until of `shared`.
overlay::Want isla_step(const overlay::Frame& frame, double offset, IslaWatch& local, IslaShared& shared);

}  // namespace isla
