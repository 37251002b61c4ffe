/*
 * Builds the overlays and their watchers as locals of one thread body, then blocks in a single run
 * loop that receives the stop token. The overlays are declared before the watchers built from
 * them, so on return the watchers are destroyed first.
 */
#include "app/overlay_watch.h"

#include "control/control_watch.h"
#include "dock/dock_state.h"
#include "dock/dock_watch.h"
#include "isla/watcher.h"
#include "menubar/watcher.h"

namespace app {

void overlay_watch_thread(shell::Shell& shell, platform::Platform& platform, base::Clock& clock,
                          isla::IslaState& isla_state, std::stop_token stop) {
  isla::IslaOverlay island(shell, platform, isla_state);
  // The dock gets its state through this callback, which holds references, so `shell` and
  // `platform` must outlive the call.
  dock::DockOverlay dock(shell, platform, [&shell, &platform] { return dock::build_dock_state(shell, platform); });
  control::ControlOverlay control(shell, platform);
  const auto bar = menubar::menubar_overlay(shell, platform);
  overlay::Watcher watchers[] = {
      overlay::Watcher(isla::kIslaIdentity, island, shell, platform, clock),
      overlay::Watcher(dock::kDockIdentity, dock, shell, platform, clock, dock::kDockSchedule),
      overlay::Watcher(control::kControlIdentity, control, shell, platform, clock, control::kControlSchedule),
      overlay::Watcher(menubar::kMenuBarIdentity, *bar, shell, platform, clock, menubar::kMenuBarSchedule),
  };
  overlay::Watcher* const all[] = {&watchers[0], &watchers[1], &watchers[2], &watchers[3]};
  overlay::run_watchers(all, shell, clock, stop);
}

}  // namespace app
