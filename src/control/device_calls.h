// The control centre's device calls, each run on the one long-lived worker thread of its kind of
// device and waited for up to its time limit. A call that has not ended by then is answered as
// timed out and still runs to its end on its worker; a device that never answers holds only the
// worker of its own kind, whose later calls wait behind it. The workers start on first use and
// are stopped by stop() or when the owner goes away.
#pragma once

#include <any>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/thread.h"
#include "shell/shell.h"

namespace control {

// The time limits of the control centre's waits.
struct Limits {
  std::chrono::milliseconds device{5000};       // one Core Audio or radio call
  std::chrono::milliseconds powershell{15000};  // one PowerShell run
};

// The kinds of device, one worker each: Core Audio, the radios, the network information.
enum class Device : std::size_t { kSound, kRadios, kNetwork };
inline constexpr std::size_t kDeviceKinds = 3;

enum class CallEnd { kDone, kAbnormal, kTimedOut };

template <class T>
struct CallResult {
  CallEnd end = CallEnd::kAbnormal;
  std::optional<T> value;  // set when kDone
};

// A call under way; wait() gives its answer, or how it ended, by the deadline set at its start.
template <class T>
class PendingCall {
 public:
  PendingCall(std::shared_future<T> result, std::chrono::steady_clock::time_point deadline)
      : result_(std::move(result)), deadline_(deadline) {}

  CallResult<T> wait() {
    if (result_.wait_until(deadline_) != std::future_status::ready) return {CallEnd::kTimedOut, std::nullopt};
    try {
      return {CallEnd::kDone, result_.get()};
    } catch (const std::future_error&) {
      return {CallEnd::kAbnormal, std::nullopt};
    }
  }

 private:
  std::shared_future<T> result_;
  std::chrono::steady_clock::time_point deadline_;
};

class DeviceCalls {
 public:
  DeviceCalls() = default;
  // Stops and joins the workers; a worker inside a call that never answers holds this.
  ~DeviceCalls();
  DeviceCalls(const DeviceCalls&) = delete;
  DeviceCalls& operator=(const DeviceCalls&) = delete;

  Limits limits();
  void set_limits(Limits limits);

  // Queues `body` on the worker of `device`, to be waited for up to `limit` from now. Calls to
  // different kinds of device run side by side; calls to one kind, one after another.
  template <class T>
  PendingCall<T> start(Device device, std::function<T()> body, std::chrono::milliseconds limit) {
    return start_shared<T>(device, {}, std::move(body), limit);
  }

  // As start, but while the call last queued under the same non-empty `key` has not ended,
  // waits for that one's answer instead of queueing another: a read that hangs is asked once,
  // however often it is asked for.
  template <class T>
  PendingCall<T> start_shared(Device device, const std::string& key, std::function<T()> body,
                              std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::lock_guard lock(mu_);
    if (auto it = shared_.find(key); it != shared_.end())
      return PendingCall<T>(std::any_cast<std::shared_future<T>>(it->second), deadline);
    auto slot = std::make_shared<std::promise<T>>();
    std::shared_future<T> result = slot->get_future().share();
    if (queue_locked(device, [slot = std::move(slot), body = std::move(body)] { slot->set_value(body()); }, key) &&
        !key.empty())
      shared_[key] = result;
    return PendingCall<T>(result, deadline);
  }

  // Runs `body` on the worker of `device` and waits for it up to the device limit.
  template <class T>
  CallResult<T> run(Device device, std::function<T()> body) {
    return start<T>(device, std::move(body), limits().device).wait();
  }

  // Calls queued or running, on all workers.
  std::size_t under_way();

  // At exit: no call is queued any more (they answer as ended abnormally), and the workers are
  // given up to `limit` to finish the calls they have and end. False when some have not; their
  // calls use the platform, which must then not be torn down under them.
  bool stop(std::chrono::milliseconds limit);

 private:
  struct Job {
    std::function<void()> work;
    std::string key;
  };
  struct Worker {
    base::Thread thread;
    std::condition_variable wake;
    std::deque<Job> queue;
    bool busy = false;   // running a job
    bool ended = false;  // its loop is over
  };
  // Queues `work` under mu_, starting the device's worker when it has none; false when it was
  // not queued (stopped, or no thread to be had), the work and its promise then gone.
  bool queue_locked(Device device, std::function<void()> work, std::string key);
  // A worker's loop: runs its queue until stopped and empty. A job that throws reaches the
  // crash hook and leaves its promise broken; the worker goes on.
  void serve(Worker& w, const char* name);

  std::mutex mu_;
  std::condition_variable idle_;  // a job ended, or a worker did
  Limits limits_;
  bool stopped_ = false;
  std::array<std::unique_ptr<Worker>, kDeviceKinds> workers_;
  std::map<std::string, std::any, std::less<>> shared_;  // key -> std::shared_future of its answer
};

// The error of a call that did not end with its own answer: "error" for an abnormal end, else
// the time-out text.
base::Error unfinished_call(CallEnd end);

// A device call's own answer, or the error of one that did not give it.
template <class T>
base::Result<T> device_answer(CallResult<base::Result<T>> r) {
  if (r.end != CallEnd::kDone) return unfinished_call(r.end);
  return std::move(*r.value);
}
inline base::Status device_answer(CallResult<base::Status> r) {
  if (r.end != CallEnd::kDone) return unfinished_call(r.end);
  return std::move(*r.value);
}

// The shell's one DeviceCalls, made on first use.
std::shared_ptr<DeviceCalls> device_calls(shell::Shell& shell);
// DeviceCalls::stop on the shell's one, when there is one.
bool stop_device_calls(shell::Shell& shell, std::chrono::milliseconds limit);

}  // namespace control
