/*
 * Binds the launcher's label, page, size, position and open event to the shared on-demand window
 * functions. The description is built afresh for a show or toggle, while the show's instant lives
 * in SpotState, so the focus-loss handler reads the stamp that the show wrote.
 */
#include "spot/spot_window.h"

#include "overlay/watcher.h"
#include "spot/spot_state.h"
#include "state/events.h"

namespace spot {

namespace {

OnDemandWindow spot_window(shell::Shell& shell) {
  return {on_demand_options(kSpotLabel, "spot.html", "Quillbeam Buscar", kSpotW, kSpotH), spot_position,
          state::event::kSpotOpen, spot_state(shell)->shown()};
}

}  // namespace

// On a 1920 x 1080 monitor at the origin with scale 1.5, x is (1920 - 1170) / 2 = 375 and y is
// 237.6 - 39 = 198.6, cut to 198.
platform::Point spot_position(const platform::DisplayMonitor& m) {
  const double x = m.rect.left + (m.rect.width() - kSpotW * m.scale) / 2;
  const double y = m.rect.top + 0.22 * m.rect.height() - 26 * m.scale;
  return {overlay::px(x), overlay::px(y)};
}

void show_spot(shell::Shell& shell, platform::Platform& platform) { show_on_demand(shell, platform, spot_window(shell)); }

void hide_spot(shell::Shell& shell) { hide_on_demand(shell, kSpotLabel); }

void toggle_spot(shell::Shell& shell, platform::Platform& platform) { toggle_on_demand(shell, platform, spot_window(shell)); }

void on_spot_window_event(shell::Shell& shell, const shell::WindowEvent& event) {
  hide_on_focus_loss(shell, kSpotLabel, spot_state(shell)->shown(), event);
}

}  // namespace spot
