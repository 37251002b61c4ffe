// The reveal rule of the overlays along the top edge (control centre, menu bar): resting in the
// reveal strip for a moment, or hovering the overlay's zone, shows it for a while even when a
// window covers it; over a full-screen application the tucked window is hidden outright.
#pragma once

#include <chrono>
#include <optional>

#include "overlay/watcher.h"

namespace overlay {

inline constexpr std::chrono::milliseconds kStripDwell{110};
inline constexpr std::chrono::milliseconds kStripDwellFullscreen{400};
inline constexpr std::chrono::milliseconds kRevealFor{800};

// The rule's state between ticks; a fresh start clears it.
struct StripReveal {
  std::optional<Instant> strip_since;  // since when the cursor rests in the reveal strip
  std::optional<Instant> revealed_at;  // the last reveal
  bool hidden = false;                 // the window itself hidden over a full-screen application
};

// One tick, given whether the cursor (when there is one) is in the overlay's zone and in its
// reveal strip. Hover counts only while the window is shown.
Want strip_reveal_step(const Frame& frame, bool in_zone, bool in_strip, StripReveal& local);

}  // namespace overlay
