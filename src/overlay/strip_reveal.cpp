/*
 * Each tick turns cursor rest or hover into a timed reveal, with its timestamps kept in the
 * caller's state.
 */
#include "overlay/strip_reveal.h"

namespace overlay {

Want strip_reveal_step(const Frame& f, bool in_zone, bool in_strip, StripReveal& local) {
  bool hover = false;
  if (!f.cursor) {
    local.strip_since.reset();
  } else {
    hover = in_zone && f.shown == true;
    if (!in_strip) {
      local.strip_since.reset();
    } else {
      if (!local.strip_since) local.strip_since = f.now;
      // Renewed on every tick past the dwell, so the 800 ms run from the last such tick, not from
      // entry.
      if (f.now - *local.strip_since >= (f.fullscreen ? kStripDwellFullscreen : kStripDwell)) local.revealed_at = f.now;
    }
    if (hover) local.revealed_at = f.now;
  }
  const bool revealed = local.revealed_at && f.now - *local.revealed_at < kRevealFor;
  const bool visible = revealed || !(f.covered || f.fullscreen);
  // Once hidden, it stays hidden after full screen ends while still covered, until visible again.
  local.hidden = !visible && (f.fullscreen || local.hidden);
  return Want{hover, !hover, visible, local.hidden};
}

}  // namespace overlay
