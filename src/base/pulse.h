// Several periodic jobs on one thread, so that together they cost one wake-up a period. Time runs
// in beats of a fixed period; a job runs on the beats its pace names (every beat, or every n-th,
// counted from the start so that jobs of one pace run on the same beats), and may ask for one run
// of its own before the next of them (a faster poll while something is under way).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>

#include "base/clock.h"

namespace base {

// When a job wants to run next.
struct Pace {
  std::uint64_t every = 1;  // on the beats whose number is a multiple of this (0 counts as 1)
  std::optional<std::chrono::nanoseconds> soon;  // and this long after the run, when that comes first
};

// The pace of a watcher with nothing to watch: every 8th beat, on which the steady 400 ms work
// of the thread wakes anyway.
inline constexpr std::uint64_t kIdleEvery = 8;

struct PulseJob {
  std::uint64_t every = 1;      // its pace until its first run says otherwise
  std::function<Pace()> run;
};

// Runs the jobs on beats of `period` of the clock until `stop` is requested; the jobs of one beat
// run in the order given. Beat n comes n periods after the start; a beat missed by more than a
// period is not made up.
void run_pulse(std::span<PulseJob> jobs, std::chrono::nanoseconds period, Clock& clock, std::stop_token stop);

}  // namespace base
