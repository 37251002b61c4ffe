#include "shell/task_runtime.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <condition_variable>
#include <list>
#include <mutex>
#include <vector>

namespace shell {

using Clock = std::chrono::steady_clock;

// Threads running one io_context until it is stopped.
class TaskRuntime::Pool {
 public:
  Pool() : guard_(boost::asio::make_work_guard(io_)), in_order_(boost::asio::make_strand(io_)) {}
  ~Pool() { (void)stop(Clock::time_point::max()); }

  base::Status start(const TaskRuntimeOptions& options, const std::string& name, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      {
        std::lock_guard lock(mu_);
        ++running_;
      }
      base::Thread::Body body = [this](std::stop_token) {
        io_.run();
        std::lock_guard lock(mu_);
        --running_;
        ended_.notify_all();
      };
      auto t = options.start_thread ? options.start_thread(name, std::move(body)) : base::Thread::start(name, std::move(body));
      if (!t) {
        std::lock_guard lock(mu_);
        --running_;
        return base::err("the task runtime cannot start its thread " + name + ": " + t.error());
      }
      threads_.push_back(std::move(*t));
    }
    return {};
  }

  void post(std::function<void()> job) { boost::asio::post(io_, guarded(std::move(job))); }
  // One after the other in the order posted, each on any of the threads.
  void post_in_order(std::function<void()> job) { boost::asio::post(in_order_, guarded(std::move(job))); }

  // The number of threads still running at the deadline; the others are joined.
  std::size_t stop(Clock::time_point deadline) {
    guard_.reset();
    io_.stop();
    std::unique_lock lock(mu_);
    if (!ended_.wait_until(lock, deadline, [this] { return running_ == 0; })) return running_;
    lock.unlock();
    for (auto& t : threads_) t.join();
    threads_.clear();
    return 0;
  }

 private:
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_;
  std::vector<base::Thread> threads_;
  std::mutex mu_;
  std::condition_variable ended_;
  std::size_t running_ = 0;
  boost::asio::strand<boost::asio::io_context::executor_type> in_order_;

  static std::function<void()> guarded(std::function<void()> job) {
    return [j = std::move(job)] { base::run_guarded(base::current_thread_name(), j); };
  }
};

// One thread per piece of work. Each is joined once it has ended: at the next start, or at stop.
class TaskRuntime::OwnThreads {
 public:
  ~OwnThreads() { (void)stop(Clock::time_point::max()); }

  void set_starter(decltype(TaskRuntimeOptions::start_thread) starter) { starter_ = std::move(starter); }

  base::Status start(std::string name, std::function<void()> work) {
    std::list<Job> ended;
    base::Status result;
    {
      std::lock_guard lock(mu_);
      if (stopped_) return base::err("the task runtime has stopped");
      take_ended(ended);
      Job& job = jobs_.emplace_back();
      // The job is marked done under the lock, so never before its thread is stored below.
      base::Thread::Body body = [this, self = &job, work = std::move(work)](std::stop_token) {
        base::run_guarded(base::current_thread_name(), work);
        std::lock_guard l(mu_);
        self->done = true;
        ended_.notify_all();
      };
      auto t = starter_ ? starter_(name, std::move(body)) : base::Thread::start(name, std::move(body));
      if (t) {
        job.thread = std::move(*t);
      } else {
        jobs_.pop_back();
        result = base::err("cannot start the thread " + name + ": " + t.error());
      }
    }
    for (auto& j : ended) j.thread.join();
    return result;
  }

  // The number of threads still running at the deadline; the others are joined.
  std::size_t stop(Clock::time_point deadline) {
    std::list<Job> ended;
    std::size_t left = 0;
    {
      std::unique_lock lock(mu_);
      stopped_ = true;
      ended_.wait_until(lock, deadline, [this] {
        for (const auto& j : jobs_)
          if (!j.done) return false;
        return true;
      });
      take_ended(ended);
      left = jobs_.size();
    }
    for (auto& j : ended) j.thread.join();
    return left;
  }

 private:
  struct Job {
    base::Thread thread;
    bool done = false;  // under mu_
  };

  void take_ended(std::list<Job>& out) {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      auto next = std::next(it);
      if (it->done) out.splice(out.end(), jobs_, it);
      it = next;
    }
  }

  decltype(TaskRuntimeOptions::start_thread) starter_;
  std::mutex mu_;
  std::condition_variable ended_;
  std::list<Job> jobs_;
  bool stopped_ = false;
};

TaskRuntime::TaskRuntime()
    : workers_(std::make_unique<Pool>()), blocking_(std::make_unique<Pool>()), own_(std::make_unique<OwnThreads>()) {}

TaskRuntime::~TaskRuntime() = default;

base::Result<std::unique_ptr<TaskRuntime>> TaskRuntime::create(TaskRuntimeOptions options) {
  std::unique_ptr<TaskRuntime> rt(new TaskRuntime());
  QB_TRY_OK(rt->workers_->start(options, "task", options.workers));
  QB_TRY_OK(rt->blocking_->start(options, "blocking", options.blocking));
  rt->own_->set_starter(options.start_thread);
  return rt;
}

void TaskRuntime::spawn(std::function<void()> task) { workers_->post(std::move(task)); }

void TaskRuntime::spawn_in_order(std::function<void()> task) { workers_->post_in_order(std::move(task)); }

void TaskRuntime::spawn_blocking(std::function<void()> work) { blocking_->post(std::move(work)); }

base::Status TaskRuntime::spawn_thread(std::string name, std::function<void()> work) {
  return own_->start(std::move(name), std::move(work));
}

base::Status TaskRuntime::stop(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  const std::size_t left = workers_->stop(deadline) + blocking_->stop(deadline) + own_->stop(deadline);
  if (left == 0) return {};
  return base::err(std::to_string(left) + " task threads did not end within " + std::to_string(limit.count()) + " ms");
}

}  // namespace shell
