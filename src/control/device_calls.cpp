/*
 * Runs queued device jobs on one worker thread per kind, while callers wait on futures without
 * holding the lock. mu_ guards the queues, flags, limits and the map of shared calls, and a worker
 * releases it while a job runs. Once stopped_ is set no job is accepted, but each worker drains
 * its queue before it ends.
 */
#include "control/device_calls.h"

#include <algorithm>
#include <vector>

#include "state/lang.h"

namespace control {

namespace {
constexpr state::TextTriple kError{"error", "error", "error"};
constexpr state::TextTriple kNoAnswer{"The device didn't answer in time", "El dispositivo no respondió a tiempo",
                                      "Le périphérique n'a pas répondu à temps"};
constexpr const char* kWorkerNames[kDeviceKinds] = {"control-sound", "control-radios", "control-network"};
}  // namespace

base::Error unfinished_call(CallEnd end) { return state::text_error(end == CallEnd::kTimedOut ? kNoAnswer : kError); }

DeviceCalls::~DeviceCalls() {
  {
    std::lock_guard lock(mu_);
    stopped_ = true;
    for (auto& w : workers_)
      if (w) w->wake.notify_all();
  }
  // The lock is released first, since a worker needs mu_ to wake, drain its queue and end.
  for (auto& w : workers_)
    if (w) (void)w->thread.join();
}

Limits DeviceCalls::limits() {
  std::lock_guard lock(mu_);
  return limits_;
}

// Calls already started keep the deadline they were given.
void DeviceCalls::set_limits(Limits limits) {
  std::lock_guard lock(mu_);
  limits_ = limits;
}

std::size_t DeviceCalls::under_way() {
  std::lock_guard lock(mu_);
  std::size_t n = 0;
  // A worker running one job with two more queued counts as 3.
  for (const auto& w : workers_)
    if (w) n += w->queue.size() + (w->busy ? 1 : 0);
  return n;
}

bool DeviceCalls::queue_locked(Device device, std::function<void()> work, std::string key) {
  if (stopped_) return false;
  const auto i = static_cast<std::size_t>(device);
  auto& w = workers_[i];
  if (!w) {
    auto made = std::make_unique<Worker>();
    const char* name = kWorkerNames[i];
    // The caller holds mu_, so the new loop cannot touch the Worker until its thread and first job
    // are in place. If no thread starts, the slot stays empty and the next call tries again.
    auto thread = base::Thread::start(name, [this, worker = made.get(), name](std::stop_token) { serve(*worker, name); });
    if (!thread) return false;
    made->thread = std::move(*thread);
    w = std::move(made);
  }
  w->queue.push_back({std::move(work), std::move(key)});
  w->wake.notify_one();
  return true;
}

void DeviceCalls::serve(Worker& w, const char* name) {
  std::unique_lock lock(mu_);
  for (;;) {
    w.wake.wait(lock, [&] { return stopped_ || !w.queue.empty(); });
    // An empty queue after the wait can only mean stopped.
    if (w.queue.empty()) break;
    Job job = std::move(w.queue.front());
    w.queue.pop_front();
    w.busy = true;
    lock.unlock();
    (void)base::run_guarded(name, job.work);
    job.work = nullptr;  // the promise goes with it: broken when the body threw
    lock.lock();
    w.busy = false;
    // The answer is already set or broken here, so the next start_shared with this key queues a
    // fresh read; earlier callers hold their own future.
    if (!job.key.empty()) shared_.erase(job.key);
    idle_.notify_all();
  }
  w.ended = true;
  idle_.notify_all();
}

bool DeviceCalls::stop(std::chrono::milliseconds limit) {
  std::vector<base::Thread> ended;
  bool all_ended = false;
  {
    std::unique_lock lock(mu_);
    stopped_ = true;
    for (auto& w : workers_)
      if (w) w->wake.notify_all();
    // One limit for all workers together, not one for each.
    all_ended = idle_.wait_for(lock, limit, [&] {
      return std::all_of(workers_.begin(), workers_.end(), [](const auto& w) { return !w || w->ended; });
    });
    for (auto& w : workers_)
      if (w && w->ended && w->thread.joinable()) ended.push_back(std::move(w->thread));
  }
  // Joined outside the lock, which an ending worker still holds on its way out.
  for (auto& t : ended) (void)t.join();
  return all_ended;
}

std::shared_ptr<DeviceCalls> device_calls(shell::Shell& shell) {
  if (auto calls = shell.state<DeviceCalls>()) return calls;
  shell.manage<DeviceCalls>(std::make_shared<DeviceCalls>());  // the first one made stays
  return shell.state<DeviceCalls>();
}

bool stop_device_calls(shell::Shell& shell, std::chrono::milliseconds limit) {
  auto calls = shell.state<DeviceCalls>();
  // With no record there is no worker to wait for, so the answer is true and none is made.
  return !calls || calls->stop(limit);
}

}  // namespace control
