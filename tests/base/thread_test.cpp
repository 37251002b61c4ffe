/*
 * Starts threads that throw, finish or wait for a stop, and checks what join and the crash hook
 * report. The hook writes to globals under a mutex, as it may run on another thread than the test.
 */
#include "base/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {
std::mutex g_mu;
std::string g_last;
int g_count = 0;
void record(std::string_view d) {
  std::lock_guard lock(g_mu);
  // Copies the text, since the view need not outlive the call.
  g_last = d;
  ++g_count;
}
}  // namespace

TEST(Thread, ExceptionEndsOnlyThatThreadAndReachesTheHook) {
  base::set_crash_hook(&record);
  auto bad = base::Thread::start("worker-bad", [](std::stop_token) { throw std::runtime_error("boom"); });
  ASSERT_TRUE(bad.ok());
  std::atomic<bool> ran{false};
  auto good = base::Thread::start("worker-good", [&](std::stop_token) { ran = true; });
  ASSERT_TRUE(good.ok());
  // Both threads are joined before the count is read, so a report from either would show.
  EXPECT_FALSE(bad->join());
  EXPECT_TRUE(good->join());
  EXPECT_TRUE(ran);
  {
    std::lock_guard lock(g_mu);
    EXPECT_EQ(g_count, 1);
    EXPECT_NE(g_last.find("worker-bad"), std::string::npos);
    EXPECT_NE(g_last.find("boom"), std::string::npos);
  }
  // The hook is set for the whole program, so it is cleared for later tests.
  base::set_crash_hook(nullptr);
}

TEST(Thread, NamesStopAndLargeStacks) {
  std::string seen;
  auto t = base::Thread::start(
      "ctx-builder",
      [&](std::stop_token st) {
        seen = base::current_thread_name();
        volatile char big[6 * 1024 * 1024];  // needs more than the default 8 MiB minus headroom
        big[0] = 1;
        big[sizeof big - 1] = big[0];
        while (!st.stop_requested()) {
        }
      },
      8 * 1024 * 1024);
  ASSERT_TRUE(t.ok()) << t.error();
  // The thread spins until asked to stop; a join without this request would never return. Only
  // after the join may `seen` be read without a lock.
  t->request_stop();
  EXPECT_TRUE(t->join());
  EXPECT_EQ(seen, "ctx-builder");
  EXPECT_FALSE(base::Thread::start("x", [](std::stop_token) {}, 1).ok()) << "a 1-byte stack is refused";
}
