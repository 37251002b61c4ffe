/*
 * Gives the overlay watcher the control centre's setting, screen, cover points and decision.
 * screen() stores the origin and zones that probe() and decide() then use, so it has to run before
 * them in a tick.
 */
#include "control/control_watch.h"

#include "control/control.h"
#include "state/app_state.h"

namespace control {

ControlOverlay::ControlOverlay(shell::Shell& shell, platform::Platform& platform)
    : shell_(shell), app_(shell), platform_(platform), shared_(control_zones(shell)) {}

bool ControlOverlay::enabled() {
  (void)app_.read_if_changed([this](const state::AppStateData& data) { on_ = data.config.control_center; });
  return on_;
}

// The reveal and the hover outlive a window made anew; only the new window is not hidden.
void ControlOverlay::reset() { local_.hidden = false; }

void ControlOverlay::periodic(std::uint64_t tick, const overlay::Input&) {
  // Runs on ticks 1, 41, 81 and so on; a failed placement is dropped and tried again 40 ticks
  // later.
  if (tick % 40 == 1) (void)place_control_window(shell_, platform_);
}

std::optional<overlay::Screen> ControlOverlay::screen(const overlay::Input& input) {
  const auto m = primary_monitor(input.monitors);
  if (!m) return std::nullopt;
  origin_ = control_origin(*m);
  zones_ = shared_->get();
  // Added as doubles because the width is unsigned: x -1920 and width 1280 must give -640, not a
  // huge wrapped value.
  return overlay::Screen{{m->x, m->y, overlay::px(static_cast<double>(m->x) + m->width),
                          overlay::px(static_cast<double>(m->y) + m->height)},
                         m->scale};
}

overlay::Probe ControlOverlay::probe(const overlay::Screen&) {
  return overlay::Probe{control_cover_points(zones_.pill, origin_), true};
}

overlay::Want ControlOverlay::decide(const overlay::Frame& frame) { return control_step(frame, zones_, origin_, local_); }

}  // namespace control
