#include "base/os/stop_signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "base/thread.h"

using namespace std::chrono_literals;

namespace {

// Waits up to two seconds for `done`.
template <typename F>
bool eventually(F done) {
  for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

#ifdef _WIN32
// The C runtime's default action for SIGTERM and SIGINT: the process exits with code 3.
const auto kEndedBy = [](int) { return ::testing::ExitedWithCode(3); };
#else
const auto kEndedBy = [](int sig) { return ::testing::KilledBySignal(sig); };
#endif

}  // namespace

TEST(StopSignals, StopsWithoutASignalAndOnlyOneWatcherAtATime) {
  std::atomic<int> calls{0};
  auto w = base::os::StopSignals::start([&] { ++calls; });
  ASSERT_TRUE(w.ok()) << w.error();
  EXPECT_FALSE(base::os::StopSignals::start([] {}).ok());
  const auto before = std::chrono::steady_clock::now();
  (*w)->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  EXPECT_EQ(calls, 0);
  (*w)->stop();

  std::atomic<bool> second{false};
  auto again = base::os::StopSignals::start([&] { second = true; });
  ASSERT_TRUE(again.ok()) << again.error();
  w->reset();  // the first watcher's end leaves the second one watching
  std::raise(SIGINT);
  EXPECT_TRUE(eventually([&] { return second.load(); }));
}

TEST(StopSignals, TheFirstSignalIsReportedOnTheWatchersThread) {
  std::atomic<int> calls{0};
  std::string thread;
  auto w = base::os::StopSignals::start([&] {
    thread = base::current_thread_name();
    ++calls;
  });
  ASSERT_TRUE(w.ok()) << w.error();
  std::raise(SIGTERM);
  ASSERT_TRUE(eventually([&] { return calls.load() == 1; }));
  (*w)->stop();
  EXPECT_EQ(thread, "signals");
  EXPECT_EQ(calls, 1);
}

// A request to stop that comes while the exit is already under way must still end the process.
TEST(StopSignalsDeathTest, ASecondSignalOrOneAfterStopEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto w = base::os::StopSignals::start([] {});
        std::raise(SIGTERM);
        std::this_thread::sleep_for(100ms);
        std::raise(SIGTERM);
        std::this_thread::sleep_for(2s);
        std::_Exit(0);
      },
      kEndedBy(SIGTERM), "");
  EXPECT_EXIT(
      {
        auto w = base::os::StopSignals::start([] {});
        (*w)->stop();
        std::raise(SIGINT);
        std::this_thread::sleep_for(2s);
        std::_Exit(0);
      },
      kEndedBy(SIGINT), "");
}
