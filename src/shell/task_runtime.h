// The asynchronous task runtime of task commands: a pool of worker threads and a pool for
// blocking work, each thread inside the crash-hook wrapper.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "base/thread.h"

namespace shell {

struct TaskRuntimeOptions {
  std::size_t workers = 4;   // at most; and at least one
  std::size_t blocking = 8;  // at most; and at least one
  // Starts one pool thread; base::Thread::start when empty.
  std::function<base::Result<base::Thread>(std::string name, base::Thread::Body body)> start_thread;
};

class TaskRuntime {
 public:
  // The first thread of each pool runs, or the runtime is not made: the error names the thread
  // that could not start, and one already started is stopped again. Each pool starts more of its
  // threads, up to its size, only when work waits for one.
  static base::Result<std::unique_ptr<TaskRuntime>> create(TaskRuntimeOptions options = {});
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // A task; an exception escaping it goes to the crash hook and ends only the task.
  void spawn(std::function<void()> task);
  // A task that starts only after every task spawned in order before it has ended; the others
  // keep running beside it.
  void spawn_in_order(std::function<void()> task);
  // Blocking work (files, processes, network) that must not hold up a worker.
  void spawn_blocking(std::function<void()> work);
  // Work on a new thread of its own, started now rather than when a pool thread is free; the
  // runtime joins it once it has ended, and stop() waits for it as for the pools. An error when
  // the thread cannot start or the runtime has stopped.
  base::Status spawn_thread(std::string name, std::function<void()> work);

  // Drops the work not yet started and waits up to `limit` for the running work to end. An error
  // says how many threads still run; the runtime must then outlive them.
  base::Status stop(std::chrono::milliseconds limit);

 private:
  class Pool;
  class OwnThreads;
  explicit TaskRuntime(const TaskRuntimeOptions& options);

  std::unique_ptr<Pool> workers_;
  std::unique_ptr<Pool> blocking_;
  std::unique_ptr<OwnThreads> own_;
};

}  // namespace shell
