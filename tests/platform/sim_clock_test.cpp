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

}  // namespace
