// One overlay watcher ticking on the product's 50 ms beat, with its wake, beside a bare thread
// waking on the same beat; and the line that reports it against the beat's 50 us target.
#pragma once

#include <cstdio>
#include <functional>

#include "base/clock.h"
#include "base/pulse.h"
#include "overlay/watcher.h"
#include "side_by_side.h"

namespace bench {

// Runs `watcher` on the beat for `seconds`; `after_tick` runs after each tick on the same thread
// (the shell's queued window calls, say).
inline SideBySide watcher_beat(overlay::Watcher& watcher, double seconds, const std::function<void()>& after_tick) {
  return side_by_side(seconds, overlay::kTick, [&](std::stop_token stop) {
    overlay::Watcher* const one[] = {&watcher};
    base::PulseJob job{1, [&] {
                         const auto pace = overlay::tick_watchers(one);
                         after_tick();
                         return pace;
                       }};
    base::run_pulse({&job, 1}, overlay::kTick, base::real_clock(), stop);
  });
}

// Prints "<what> on its 50 ms beat, …" with the floor and the load; whether the beat stayed under
// 50 us above the floor.
inline bool report_beat(const char* what, const SideBySide& real) {
  const double above = real.work_us() - real.floor_us();
  std::printf("%s on its 50 ms beat, 200 windows: %.1f us a period with its wake, %.1f us above the floor "
              "(target < 50 us; the floor, a bare thread waking every 50 ms: %.1f us; over %.0f s; load %s)%s\n",
              what, real.work_us(), above, real.floor_us(), real.seconds, real.load.c_str(), above < 50 ? "" : " MISSED");
  return above < 50;
}

}  // namespace bench
