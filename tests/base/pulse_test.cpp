// The one-thread pulse on a manual clock: which beats wake the thread, which jobs run on them, and
// the runs a job asks for between beats.
#include "base/pulse.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds kBeat{50};

class Pulse : public ::testing::Test {
 protected:
  // A job that records the instant of each run and runs at the pace `pace` gives.
  void add(std::uint64_t every, std::function<base::Pace()> pace) {
    const std::size_t i = runs_.size();
    runs_.emplace_back();
    jobs_.push_back({every, [this, i, pace] {
                       {
                         std::lock_guard l(mu_);
                         runs_[i].push_back(std::chrono::duration_cast<milliseconds>(clock_.monotonic()));
                       }
                       return pace();
                     }});
  }
  void start() {
    thread_ = std::jthread([this](std::stop_token stop) { base::run_pulse(jobs_, kBeat, clock_, stop); });
    parked(1);
  }
  // Waits until the thread has begun its n-th sleep and sleeps in it.
  void parked(std::uint64_t n) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!(clock_.sleeps() >= n && clock_.sleepers() == 1)) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << "the thread never came round to sleep " << n;
      std::this_thread::yield();
    }
  }
  // Moves the clock on by `d`, which must wake the thread once, and waits until it sleeps again.
  void wake_after(milliseconds d) {
    const auto n = clock_.sleeps();
    clock_.advance(d);
    parked(n + 1);
  }
  std::vector<milliseconds> runs(std::size_t job) {
    std::lock_guard l(mu_);
    return runs_[job];
  }

  base::ManualClock clock_;
  std::vector<base::PulseJob> jobs_;
  std::mutex mu_;
  std::vector<std::vector<milliseconds>> runs_;
  std::jthread thread_;
};

TEST_F(Pulse, JobsShareTheBeatsOfTheirPaceAndAnIdleJobWakesNoOtherBeat) {
  std::atomic<bool> busy{true};
  add(1, [&] { return base::Pace{busy ? 1u : base::kIdleEvery}; });
  add(base::kIdleEvery, [] { return base::Pace{base::kIdleEvery}; });
  start();
  for (int i = 0; i < 16; ++i) wake_after(kBeat);
  EXPECT_EQ(runs(0).size(), 16u);
  EXPECT_EQ(runs(1), (std::vector<milliseconds>{400ms, 800ms})) << "the slow job's first run is on its own beat";
  EXPECT_EQ(clock_.sleeps(), 17u) << "one wake-up a beat serves both";

  busy = false;
  wake_after(kBeat);  // beat 17: the job runs and says it is idle
  // Beats 18 to 23 wake nobody: the clock passes them in one step and the thread stays asleep,
  // until beat 24 wakes it for both jobs.
  const auto n = clock_.sleeps();
  clock_.advance(6 * kBeat);
  EXPECT_EQ(clock_.sleeps(), n);
  wake_after(kBeat);
  EXPECT_EQ(clock_.sleeps(), n + 1);
  EXPECT_EQ(runs(0).back(), 1200ms);
  EXPECT_EQ(runs(1).back(), 1200ms);
}

TEST_F(Pulse, AJobThatAsksToRunSoonRunsBetweenTheBeatsToo) {
  std::atomic<bool> close{true};
  add(1, [&] { return close ? base::Pace{1, 40ms} : base::Pace{1}; });
  add(base::kIdleEvery, [] { return base::Pace{base::kIdleEvery}; });
  start();
  for (const auto d : {50, 40, 10, 40, 10, 40, 10}) wake_after(milliseconds(d));
  EXPECT_EQ(runs(0), (std::vector<milliseconds>{50ms, 90ms, 100ms, 140ms, 150ms, 190ms, 200ms}))
      << "never more than 40 ms apart";
  close = false;
  wake_after(40ms);  // the run asked for at 200 ms, which asks for no other
  for (int i = 0; i < 4; ++i) wake_after(i == 0 ? 10ms : kBeat);
  EXPECT_EQ(runs(0), (std::vector<milliseconds>{50ms, 90ms, 100ms, 140ms, 150ms, 190ms, 200ms, 240ms, 250ms, 300ms,
                                                350ms, 400ms}));
  EXPECT_EQ(runs(1), std::vector<milliseconds>{400ms});
}

}  // namespace
