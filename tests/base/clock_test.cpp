#include "base/clock.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/thread.h"

using namespace std::chrono_literals;

TEST(ManualClock, SleepersWakeOnlyWhenAdvancedOrStopped) {
  base::ManualClock clock;
  std::atomic<int> woke{0};
  auto t = base::Thread::start("sleeper", [&](std::stop_token st) {
    if (clock.sleep_for(10s, st)) ++woke;
    if (!clock.sleep_for(10s, st)) woke += 10;  // stopped
  });
  ASSERT_TRUE(t.ok());
  while (clock.sleepers() == 0) std::this_thread::yield();
  clock.advance(9s);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(woke, 0);
  clock.advance(1s);
  while (woke == 0) std::this_thread::yield();
  while (clock.sleepers() == 0) std::this_thread::yield();
  t->request_stop();
  t->join();
  EXPECT_EQ(woke, 11);
  EXPECT_EQ(clock.monotonic(), 10s);
}

TEST(Clock, UnixSecondsClampsBefore1970) {
  EXPECT_EQ(base::unix_seconds(std::chrono::system_clock::time_point{} - 5s), 0);
  EXPECT_EQ(base::unix_seconds(std::chrono::system_clock::time_point{} + 42s), 42);
  std::stop_source s;
  s.request_stop();
  EXPECT_FALSE(base::real_clock().sleep_for(10s, s.get_token()));
}
