// The asynchronous task runtime of task commands: named worker threads and a pool for blocking
// work, each thread inside the crash-hook wrapper.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/thread.h"

namespace app {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t workers = 4, std::size_t blocking = 8)
      : workers_("task", workers), blocking_("blocking", blocking) {}
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // A task; an exception escaping it goes to the crash hook and ends only the task.
  void spawn(std::function<void()> task) { workers_.post(std::move(task)); }
  // Blocking work (files, processes, network) that must not hold up a worker.
  void spawn_blocking(std::function<void()> work) { blocking_.post(std::move(work)); }

  // Drops the work not yet started and waits up to `limit` for the running work to end. An error
  // says how many threads still run; the runtime must then outlive them.
  base::Status stop(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::size_t left = workers_.stop(deadline) + blocking_.stop(deadline);
    if (left == 0) return {};
    return base::err(std::to_string(left) + " task threads did not end within " + std::to_string(limit.count()) +
                     " ms");
  }

 private:
  class Pool {
   public:
    Pool(const std::string& name, std::size_t n) : guard_(boost::asio::make_work_guard(io_)) {
      for (std::size_t i = 0; i < n; ++i) {
        auto t = base::Thread::start(name, [this](std::stop_token) {
          io_.run();
          std::lock_guard lock(mu_);
          --running_;
          ended_.notify_all();
        });
        if (t) threads_.push_back(std::move(*t));
      }
      std::lock_guard lock(mu_);
      running_ += threads_.size();
    }
    ~Pool() { stop(std::chrono::steady_clock::time_point::max()); }

    // The number of threads still running at the deadline; the others are joined.
    std::size_t stop(std::chrono::steady_clock::time_point deadline) {
      guard_.reset();
      io_.stop();
      std::unique_lock lock(mu_);
      if (!ended_.wait_until(lock, deadline, [this] { return running_ == 0; })) return running_;
      lock.unlock();
      for (auto& t : threads_) t.join();
      threads_.clear();
      return 0;
    }
    void post(std::function<void()> job) {
      boost::asio::post(io_, [j = std::move(job)] { base::run_guarded(base::current_thread_name(), j); });
    }

   private:
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_;
    std::vector<base::Thread> threads_;
    std::mutex mu_;
    std::condition_variable ended_;
    std::size_t running_ = 0;
  };

  Pool workers_;
  Pool blocking_;
};

}  // namespace app
