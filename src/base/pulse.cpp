/*
 * Sleeps until the earliest moment at which some job is due, runs the jobs due then, and repeats
 * until the clock's sleep returns false. Each job has a next beat and perhaps an earlier time of
 * its own, and both are set anew from the Pace its run returns.
 */
#include "base/pulse.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace base {

void run_pulse(std::span<PulseJob> jobs, std::chrono::nanoseconds period, Clock& clock, std::stop_token stop) {
  if (jobs.empty()) return;
  struct Due {
    std::uint64_t beat;
    std::optional<std::chrono::nanoseconds> soon;
  };
  std::vector<Due> due;
  for (const auto& j : jobs) due.push_back({std::max<std::uint64_t>(j.every, 1), std::nullopt});
  std::uint64_t beat = 0;                       // the last beat run
  auto next_beat_at = clock.monotonic() + period;  // when beat + 1 comes
  for (;;) {
    std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
    std::optional<std::chrono::nanoseconds> soon;
    for (const auto& d : due) {
      next = std::min(next, d.beat);
      if (d.soon && (!soon || *d.soon < *soon)) soon = d.soon;
    }
    // next is greater than beat here, so the unsigned difference does not wrap.
    const auto beat_at = next_beat_at + static_cast<std::int64_t>(next - beat - 1) * period;
    const bool on_beat = !soon || beat_at <= *soon;
    const auto at = on_beat ? beat_at : *soon;
    if (!clock.sleep_for(at - clock.monotonic(), stop)) return;
    const auto now = clock.monotonic();
    if (now < at) continue;
    if (on_beat) {
      beat = next;
      // After a late wake-up the next beat is due at once: with a period of 50 ms, a beat due at
      // 200 and run at 330 puts the next at 330, not 250.
      next_beat_at = std::max(beat_at + period, now);
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      Due& d = due[i];
      if (!(on_beat && d.beat == beat) && !(d.soon && *d.soon <= now)) continue;
      const Pace p = jobs[i].run();
      const std::uint64_t every = std::max<std::uint64_t>(p.every, 1);
      // The first multiple of every after beat: at beat 10 with every 8, (1 + 1) * 8 = 16.
      d.beat = (beat / every + 1) * every;
      d.soon = p.soon ? std::optional(now + *p.soon) : std::nullopt;
    }
  }
}

}  // namespace base
