#include "shell/task_runtime.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <condition_variable>
#include <iostream>
#include <list>
#include <mutex>
#include <vector>

#include "shell/io_threads.h"

namespace shell {

using Clock = std::chrono::steady_clock;

// Threads running one io_context until it is stopped: one from the start, so that work always
// moves, and more as work waits for them, up to the pool's size.
class TaskRuntime::Pool {
 public:
  Pool(const TaskRuntimeOptions& options, std::string name, std::size_t most)
      : guard_(boost::asio::make_work_guard(io_)),
        in_order_(boost::asio::make_strand(io_)),
        name_(std::move(name)),
        threads_(io_, name_, std::max<std::size_t>(most, 1), options.start_thread) {}
  ~Pool() { (void)stop(Clock::time_point::max()); }

  base::Status start() {
    if (auto st = threads_.grow_to(1); !st)
      return base::err("the task runtime cannot start its thread " + name_ + ": " + st.error());
    return {};
  }

  void post(std::function<void()> job) { boost::asio::post(io_, counted(std::move(job))); }
  // One after the other in the order posted, each on any of the threads.
  void post_in_order(std::function<void()> job) { boost::asio::post(in_order_, counted(std::move(job))); }

  // The number of threads still running at the deadline; the others are joined. Jobs not yet
  // started are dropped: each looks at the flag before it runs, since what io_context::stop
  // leaves queued differs by scheduler (Windows' completion port still hands it out).
  std::size_t stop(Clock::time_point deadline) {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    guard_.reset();
    return threads_.stop(deadline);
  }

 private:
  // The job counted from its posting to its end, and a thread added when every one is taken.
  std::function<void()> counted(std::function<void()> job) {
    std::size_t wanted;
    {
      std::lock_guard lock(mu_);
      wanted = ++waiting_ + running_;
    }
    if (wanted > threads_.size())
      if (auto st = threads_.grow_to(wanted); !st)
        std::cerr << "Quillbeam: cannot start another thread " << name_ << ", the work waits for a busy one: " << st.error() << "\n";
    return [this, j = std::move(job)] {
      {
        std::lock_guard lock(mu_);
        --waiting_;
        if (stopping_) return;
        ++running_;
      }
      base::run_guarded(base::current_thread_name(), j);
      std::lock_guard lock(mu_);
      --running_;
    };
  }

  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_;
  boost::asio::strand<boost::asio::io_context::executor_type> in_order_;
  std::mutex mu_;
  std::size_t waiting_ = 0, running_ = 0;  // jobs, under mu_
  bool stopping_ = false;                  // under mu_
  const std::string name_;
  IoThreads threads_;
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

TaskRuntime::TaskRuntime(const TaskRuntimeOptions& options)
    : workers_(std::make_unique<Pool>(options, "task", options.workers)),
      blocking_(std::make_unique<Pool>(options, "blocking", options.blocking)),
      own_(std::make_unique<OwnThreads>()) {}

TaskRuntime::~TaskRuntime() = default;

base::Result<std::unique_ptr<TaskRuntime>> TaskRuntime::create(TaskRuntimeOptions options) {
  std::unique_ptr<TaskRuntime> rt(new TaskRuntime(options));
  QB_TRY_OK(rt->workers_->start());
  QB_TRY_OK(rt->blocking_->start());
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
