// The island's threads, started in their fixed order, the wake watcher that makes the window
// anew after the computer resumes from sleep.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/thread.h"
#include "isla/env.h"

namespace isla {

inline constexpr std::chrono::seconds kWakeTick{2};
// Less than this passed by the wall clock over one 2-second sleep: no wake.
inline constexpr std::chrono::seconds kWakeJump{20};
inline constexpr std::chrono::seconds kWakeSettle{4};

// Starts, in this order, the weather, connected-device, notification-mirror, media-and-power and
// wake threads (the island's watcher ticks with the other overlays', app/watchers.h); the banners kept aside by a mirror that did not end are put
// back first on the calling thread, before the mirror starts. Started once by set-up, whether
// or not the island is on (each thread checks the settings itself). The caller owns the threads
// and stops them on exit; a thread that cannot start is an error, and the ones already started
// stop with the returned error.
base::Result<std::vector<base::Thread>> start_isla_threads(const Env& env);

// The wake watcher's look at the wall clock, every 2 s on the watchers' beat (so that the wake
// thread itself does not wake to look): a jump of 20 s or more since the last look (a resume, or
// a clock set forward) raises a wake. A clock set back does nothing.
inline constexpr std::uint64_t kWakeLookEvery = 40;  // beats of 50 ms
class WakeCheck {
 public:
  WakeCheck(base::Clock& clock, IslaState& state);
  void look();

 private:
  base::Clock& clock_;
  IslaState& state_;
  std::chrono::system_clock::time_point prev_;
};

// The wake watcher's body: on each wake raised it lets the system settle 4 s, then makes an
// existing island window anew with a fresh watcher state.
void isla_wake_thread(const Env& env, std::stop_token stop);

}  // namespace isla
