// The asynchronous task runtime of task commands: named worker threads and a pool for blocking
// work, each thread inside the crash-hook wrapper.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <functional>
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

 private:
  class Pool {
   public:
    Pool(const std::string& name, std::size_t n) : guard_(boost::asio::make_work_guard(io_)) {
      for (std::size_t i = 0; i < n; ++i) {
        auto t = base::Thread::start(name, [this](std::stop_token) { io_.run(); });
        if (t) threads_.push_back(std::move(*t));
      }
    }
    ~Pool() {
      guard_.reset();
      io_.stop();
      for (auto& t : threads_) t.join();
    }
    void post(std::function<void()> job) {
      boost::asio::post(io_, [j = std::move(job)] { base::run_guarded(base::current_thread_name(), j); });
    }

   private:
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_;
    std::vector<base::Thread> threads_;
  };

  Pool workers_;
  Pool blocking_;
};

}  // namespace app
