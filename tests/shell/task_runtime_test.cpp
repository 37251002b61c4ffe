/*
 * Checks how the runtime spreads work over its task pool, its blocking pool and single-use
 * threads, and how stop ends them. Most tests hold a job on a promise and a shared future used as
 * a gate, so that which threads are busy is known and not guessed from timing. Jobs capture test
 * locals by reference, so the gate has to be opened and the jobs ended before the test returns.
 * Tests that count or refuse threads rely on the start order: the task pool's first thread, then
 * the blocking pool's first, then those added later.
 */
#include "shell/task_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using shell::TaskRuntime;

namespace {

// Options whose system refuses the `refused`-th thread started (0: none).
shell::TaskRuntimeOptions refusing_thread(std::size_t workers, std::size_t blocking, std::atomic<int>& started, int refused) {
  return {workers, blocking, [&started, refused](std::string name, base::Thread::Body body) -> base::Result<base::Thread> {
            // The count goes up before the comparison, so the first start is number 1 and 0 never
            // matches. A refused attempt is counted too, and attempts after it go through.
            if (++started == refused) return base::err("Resource temporarily unavailable");
            return base::Thread::start(std::move(name), std::move(body));
          }};
}

}  // namespace

TEST(TaskRuntime, WorkRunsOnItsNamedPools) {
  auto rt = TaskRuntime::create({1, 1});
  ASSERT_TRUE(rt.ok()) << rt.error();
  std::promise<std::string> task, blocking;
  (*rt)->spawn([&] { task.set_value(base::current_thread_name()); });
  (*rt)->spawn_blocking([&] { blocking.set_value(base::current_thread_name()); });
  EXPECT_EQ(task.get_future().get(), "task");
  EXPECT_EQ(blocking.get_future().get(), "blocking");
  EXPECT_TRUE((*rt)->stop(1s).ok());
}

TEST(TaskRuntime, TasksInOrderRunOneAfterTheOtherWhileOtherTasksGoOnBesideThem) {
  // Three workers leave two free while the first ordered task is held, so a second one that does
  // not start is being kept back by the order alone.
  auto rt = TaskRuntime::create({3, 1});
  ASSERT_TRUE(rt.ok()) << rt.error();
  std::promise<void> release, inside;
  std::atomic<bool> second_started{false};
  std::promise<void> second_done, beside_done;
  (*rt)->spawn_in_order([&, gate = release.get_future().share()] {
    inside.set_value();
    gate.wait();
  });
  inside.get_future().wait();
  (*rt)->spawn_in_order([&] {
    second_started = true;
    second_done.set_value();
  });
  (*rt)->spawn([&] { beside_done.set_value(); });
  // Queued after the second ordered task, so once this one has run the pool has had its chance to
  // start that one as well.
  beside_done.get_future().wait();
  EXPECT_FALSE(second_started) << "not while the one before it runs, though threads are free";
  release.set_value();
  second_done.get_future().wait();
  EXPECT_TRUE((*rt)->stop(1s).ok());
}

TEST(TaskRuntime, AThreadThatCannotStartFailsTheWholeRuntime) {
  // The system refuses the second thread: the blocking pool's first.
  std::atomic<int> started{0};
  // Although two threads are allowed for each pool, creation starts one of each: number 1 is the
  // task pool's and number 2, the refused one, the blocking pool's.
  auto rt = TaskRuntime::create(refusing_thread(2, 2, started, 2));
  ASSERT_FALSE(rt.ok()) << "no runtime short of a thread";
  EXPECT_EQ(rt.error(), "the task runtime cannot start its thread blocking: Resource temporarily unavailable");
}

TEST(TaskRuntime, EachPoolStartsWithOneThreadAndGrowsAsWorkWaitsUpToItsSize) {
  std::atomic<int> started{0};
  auto rt = TaskRuntime::create(refusing_thread(3, 2, started, 0));
  ASSERT_TRUE(rt.ok()) << rt.error();
  EXPECT_EQ(started, 2);
  // Four tasks that each wait for the others: three run at once, as many as the pool may have.
  std::promise<void> release;
  auto gate = release.get_future().share();
  std::atomic<int> inside{0}, done{0};
  for (int i = 0; i < 4; ++i)
    (*rt)->spawn([&, gate] {
      ++inside;
      gate.wait();
      ++done;
    });
  for (int i = 0; i < 500 && inside < 3; ++i) std::this_thread::sleep_for(2ms);
  EXPECT_EQ(inside, 3);
  EXPECT_EQ(started, 4) << "the task pool grew to its size; the blocking pool kept its one";
  release.set_value();
  for (int i = 0; i < 500 && done < 4; ++i) std::this_thread::sleep_for(2ms);
  EXPECT_EQ(done, 4);
  // The fourth task ran on a thread that had come free, so no further start was needed.
  EXPECT_EQ(started, 4);
  EXPECT_TRUE((*rt)->stop(1s).ok());
}

TEST(TaskRuntime, WorkWaitsForABusyThreadWhenThePoolCannotGrow) {
  // The system refuses the third thread: the one the blocking pool would add for the second job.
  std::atomic<int> started{0};
  auto rt = TaskRuntime::create(refusing_thread(1, 2, started, 3));
  ASSERT_TRUE(rt.ok()) << rt.error();
  std::promise<void> release, inside, second;
  (*rt)->spawn_blocking([&, gate = release.get_future().share()] {
    inside.set_value();
    gate.wait();
  });
  inside.get_future().wait();
  (*rt)->spawn_blocking([&] { second.set_value(); });
  // Opened only after the second job was handed in, so that job arrived while the pool's one
  // thread was busy and the attempt to add another was refused.
  release.set_value();
  // A limited wait, so that a lost job fails the test and does not hang it.
  EXPECT_EQ(second.get_future().wait_for(5s), std::future_status::ready) << "it runs once the first is done";
  EXPECT_TRUE((*rt)->stop(1s).ok());
}

TEST(TaskRuntime, StopWaitsForRunningWorkOnlyUpToItsLimit) {
  auto rt = TaskRuntime::create({1, 1});
  ASSERT_TRUE(rt.ok()) << rt.error();
  std::promise<void> release;
  std::promise<void> inside;
  (*rt)->spawn_blocking([&, gate = release.get_future().share()] {
    inside.set_value();
    gate.wait();
  });
  bool queued_ran = false;
  // The first job must be running before stop is called; were it still queued, stop would drop it
  // and have nothing to wait for.
  inside.get_future().wait();
  (*rt)->spawn_blocking([&] { queued_ran = true; });
  const auto t0 = std::chrono::steady_clock::now();
  auto st = (*rt)->stop(100ms);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
  // The idle task thread has ended by then, so only the held blocking thread is counted.
  EXPECT_EQ(st.error(), "1 task threads did not end within 100 ms");
  release.set_value();
  EXPECT_TRUE((*rt)->stop(1s).ok()) << "ends once its work ends";
  EXPECT_FALSE(queued_ran) << "work not yet started is dropped";
}

TEST(TaskRuntime, WorkOnItsOwnThreadStartsThoughEveryPoolThreadIsBusyAndStopWaitsForIt) {
  auto rt = TaskRuntime::create({1, 1});
  ASSERT_TRUE(rt.ok()) << rt.error();
  std::promise<void> release, busy;
  auto gate = release.get_future().share();
  (*rt)->spawn_blocking([&, gate] {
    busy.set_value();
    gate.wait();
  });
  busy.get_future().wait();
  // Each piece of work gets a thread of its own; the ended ones are joined as the next starts.
  for (int i = 0; i < 3; ++i) {
    std::promise<std::string> ran;
    ASSERT_TRUE((*rt)->spawn_thread("own", [&] { ran.set_value(base::current_thread_name()); }).ok());
    EXPECT_EQ(ran.get_future().get(), "own");
  }
  std::promise<void> inside;
  ASSERT_TRUE((*rt)->spawn_thread("own", [&, gate] {
                     inside.set_value();
                     gate.wait();
                   }).ok());
  inside.get_future().wait();
  // One is the blocking pool's held thread and one the thread started just above; the three
  // earlier ones have finished their work and are not counted.
  EXPECT_EQ((*rt)->stop(50ms).error(), "2 task threads did not end within 50 ms") << "the pool's and its own";
  EXPECT_FALSE((*rt)->spawn_thread("own", [] {}).ok()) << "none once stopping";
  release.set_value();
  EXPECT_TRUE((*rt)->stop(1s).ok());
}

TEST(TaskRuntime, WorkWhoseThreadCannotStartIsAnError) {
  std::atomic<int> started{0};
  auto rt = TaskRuntime::create(refusing_thread(1, 1, started, 3));  // the pools' two, then the work's
  ASSERT_TRUE(rt.ok()) << rt.error();
  bool ran = false;
  auto st = (*rt)->spawn_thread("own", [&] { ran = true; });
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "cannot start the thread own: Resource temporarily unavailable");
  EXPECT_TRUE((*rt)->stop(1s).ok());
  // Read after a successful stop. It shows that the refused work was not passed to a pool thread
  // instead.
  EXPECT_FALSE(ran);
}
