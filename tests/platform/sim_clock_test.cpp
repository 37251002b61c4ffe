#include <atomic>
#include <thread>

#include "platform/sim/control.h"
#include "sim_fixture.h"

namespace {
using namespace std::chrono_literals;
using base::Json;

// While the sim computer sleeps its monotonic clock stands still, and what sleeps on it waits;
// on waking the wall clock has moved on by the time slept.
TEST(SimClock, SleepPausesTheMonotonicClockAndWakingJumpsTheWallClock) {
  test_support::TempDir dir;
  auto sim = sim_test::make_sim(dir.path());
  ASSERT_TRUE(sim);
  base::Clock& clock = sim->clock();
  ASSERT_FALSE(sim->snapshot()["suspended"]);
  EXPECT_FALSE(sim::apply_control(*sim, "resume", Json::object()).ok()) << "awake already";

  ASSERT_TRUE(sim::apply_control(*sim, "suspend", Json::object()).ok());
  EXPECT_FALSE(sim::apply_control(*sim, "suspend", Json::object()).ok()) << "asleep already";
  EXPECT_TRUE(sim->snapshot()["suspended"]);
  const auto mono = clock.monotonic();
  const auto wall = clock.system();
  std::atomic<bool> woke{false};
  std::thread sleeper([&] { woke = clock.sleep_for(1ms, {}); });
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(clock.monotonic(), mono) << "stands still";
  EXPECT_FALSE(woke) << "and nothing timed on it runs";

  EXPECT_FALSE(sim::apply_control(*sim, "resume", {{"seconds", -1}}).ok());
  ASSERT_TRUE(sim::apply_control(*sim, "resume", {{"seconds", 3600}}).ok());
  sleeper.join();
  EXPECT_TRUE(woke);
  EXPECT_GE(clock.system() - wall, 3600s);
  EXPECT_LT(clock.monotonic() - mono, 3600s) << "goes on where it stopped";
  EXPECT_FALSE(sim->snapshot()["suspended"]);
  const auto journal = sim->journal();
  std::vector<std::string> ops;
  for (const auto& r : journal)
    if (r.op == "suspend" || r.op == "resume") ops.push_back(r.op + (r.args.contains("slept") ? ":" + r.args["slept"].dump() : ""));
  EXPECT_EQ(ops, (std::vector<std::string>{"suspend", "resume:3600"}));

  std::stop_source stop;
  ASSERT_TRUE(sim->suspend());
  std::thread stopped([&] { woke = clock.sleep_for(1h, stop.get_token()); });
  stop.request_stop();
  stopped.join();
  EXPECT_FALSE(woke) << "a stop ends a sleep also while the computer sleeps";
}

// A test moves the monotonic clock on: a long wait ends at once, one longer than the step goes
// on, and the wall clock shows no jump that would pass for a wake.
TEST(SimClock, AdvanceEndsTheWaitsItPassesAndLeavesTheWallClock) {
  test_support::TempDir dir;
  auto sim = sim_test::make_sim(dir.path());
  ASSERT_TRUE(sim);
  base::Clock& clock = sim->clock();
  const auto mono = clock.monotonic();
  const auto wall = clock.system();
  std::atomic<bool> short_woke{false}, long_woke{false};
  std::stop_source stop;
  std::thread short_sleeper([&] { short_woke = clock.sleep_for(30s, stop.get_token()); });
  std::thread long_sleeper([&] { long_woke = clock.sleep_for(1h, stop.get_token()); });

  EXPECT_FALSE(sim::apply_control(*sim, "advance", {{"seconds", -1}}).ok());
  // A step taken before the thread began its wait passes it by, so it is taken until it wakes;
  // the handful of steps that takes stays far from the long wait.
  while (!short_woke) {
    ASSERT_TRUE(sim::apply_control(*sim, "advance", {{"seconds", 31}}).ok());
    std::this_thread::sleep_for(20ms);
  }
  short_sleeper.join();
  EXPECT_GE(clock.monotonic() - mono, 31s);
  EXPECT_LT(clock.system() - wall, 20s);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(long_woke) << "a wait past the step goes on";
  stop.request_stop();
  long_sleeper.join();
  EXPECT_FALSE(long_woke);

  ASSERT_TRUE(sim->suspend());
  EXPECT_FALSE(sim::apply_control(*sim, "advance", {{"seconds", 5}}).ok()) << "not while it sleeps";
}

}  // namespace
