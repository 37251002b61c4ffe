/*
 * Builds the overlay watchers, the click watcher and the wake check as locals of one thread and
 * runs them as pulse jobs until a stop is requested. Each job returns the pace it wants next. The
 * overlay job leaves the input it read in a shared variable, which the click job listed after it
 * takes up and clears.
 */
#include "app/watchers.h"

#include "base/pulse.h"
#include "control/control_watch.h"
#include "dock/dock_state.h"
#include "dock/dock_watch.h"
#include "isla/threads.h"
#include "isla/watcher.h"
#include "menubar/watcher.h"
#include "wall/monitor_loop.h"
#include "widgets/click_watcher.h"

namespace app {

static_assert(wall::kMonitorTick == base::kIdleEvery * overlay::kTick, "the monitor runs on the idle beats");
static_assert(isla::kWakeLookEvery * overlay::kTick == isla::kWakeTick, "the wake check looks every 2 s");
// With a 50 ms beat, 8 beats make the monitor's 400 ms and 40 beats the wake check's 2 s; 40 % 8
// is 0, so the wake check needs no wake-up of its own.
static_assert(isla::kWakeLookEvery % base::kIdleEvery == 0, "the wake check shares the idle beats");

void watchers_thread(widgets::ActionEnv env, base::Clock& clock, isla::IslaState& isla_state,
                     std::function<void()> wall_tick, std::stop_token stop) {
  // Bound now because env is moved into the click watcher below and is not read after that.
  auto& shell = env.shell;
  auto& platform = env.platform;
  isla::IslaOverlay island(shell, platform, isla_state);
  dock::DockOverlay dock(
      shell, platform, [&shell, &platform] { return dock::build_dock_state(shell, platform); },
      [&shell, &platform] { return dock::dock_stamp(shell, platform); });
  control::ControlOverlay control(shell, platform);
  const auto bar = menubar::menubar_overlay(shell, platform);
  overlay::Watcher watchers[] = {
      overlay::Watcher(isla::kIslaIdentity, island, shell, platform, clock),
      overlay::Watcher(dock::kDockIdentity, dock, shell, platform, clock, dock::kDockSchedule),
      overlay::Watcher(control::kControlIdentity, control, shell, platform, clock, control::kControlSchedule),
      overlay::Watcher(menubar::kMenuBarIdentity, *bar, shell, platform, clock, menubar::kMenuBarSchedule),
  };
  overlay::Watcher* const overlays[] = {&watchers[0], &watchers[1], &watchers[2], &watchers[3]};
  // One walk of the windows serves the cover tests of all four.
  overlay::DesktopWalk walk;
  for (overlay::Watcher* w : overlays) w->share_walk(walk);
  widgets::ClickWatcher clicks(std::move(env), clock);
  isla::WakeCheck wake(clock, isla_state);
  // The input the overlays read on a beat serves the click poll of the same beat; a poll of its
  // own between two beats reads its own.
  std::optional<overlay::Input> input;
  base::PulseJob jobs[] = {
      {1, [&] {
         // A reading left from an earlier beat must not pass for this one's.
         input.reset();
         return overlay::tick_watchers(overlays, input);
       }},
      {1, [&] {
         const auto watch = clicks.poll(input ? &*input : nullptr);
         // Each reading serves one poll; if the next poll comes before the overlays tick again, it
         // gets null and reads its own.
         input.reset();
         return widgets::click_pace(watch);
       }},
      {base::kIdleEvery, [&] {
         wall_tick();
         return base::Pace{base::kIdleEvery};
       }},
      {isla::kWakeLookEvery, [&] {
         wake.look();
         return base::Pace{isla::kWakeLookEvery};
       }},
  };
  // The jobs refer to the locals above, which stay alive because this call blocks until the stop.
  base::run_pulse(jobs, overlay::kTick, clock, stop);
}

}  // namespace app
