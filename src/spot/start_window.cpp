/*
 * Describes the start panel to the shared on-demand window functions and keeps the instant of its
 * last show. That instant lives in a StartState held by the shell and made on first use, so
 * toggling and the focus-loss handler share one stamp.
 */
#include "spot/start_window.h"

#include <algorithm>
#include <memory>

#include "overlay/watcher.h"
#include "spot/on_demand_window.h"
#include "spot/spot_state.h"
#include "state/events.h"

namespace spot {

namespace {

// The panel's own record, apart from the launcher's, on the launcher's clock.
struct StartState {
  explicit StartState(base::Clock& clock) : shown(clock) {}
  ShownStamp shown;
};

ShownStamp& start_shown(shell::Shell& shell) {
  if (!shell.state<StartState>())  // the first one made stays
    shell.manage<StartState>(std::make_shared<StartState>(spot_state(shell)->clock()));
  // Fetched again after manage, so that callers arriving together all use the record that was
  // kept.
  return shell.state<StartState>()->shown;
}

OnDemandWindow start_window(shell::Shell& shell) {
  return {on_demand_options(kStartLabel, "start.html", "Quillbeam Inicio", kStartW, kStartH), start_position,
          state::event::kStartOpen, start_shown(shell)};
}

}  // namespace

platform::Point start_position(const platform::DisplayMonitor& m) {
  const double x = m.rect.left + (m.rect.width() - kStartW * m.scale) / 2;
  // At scale 1, a monitor 1080 high with its top at 0 gives 1080 - 750 = 330; one 720 high would
  // give -30, so its top, 0, is used.
  const double y = std::max<double>(m.rect.top + m.rect.height() - 750 * m.scale, m.rect.top);
  return {overlay::px(x), overlay::px(y)};
}

void toggle_start(shell::Shell& shell, platform::Platform& platform) {
  toggle_on_demand(shell, platform, start_window(shell));
}

void hide_start(shell::Shell& shell) { hide_on_demand(shell, kStartLabel); }

void on_start_window_event(shell::Shell& shell, const shell::WindowEvent& event) {
  hide_on_focus_loss(shell, kStartLabel, start_shown(shell), event);
}

}  // namespace spot
