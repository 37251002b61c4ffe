// The fresh threads of the control centre's device calls. Each call runs on a thread of its own
// and is waited for up to its time limit; a call that has not ended by then is answered as timed
// out, and its thread stays owned here until it ends: finished ones are joined at the next call,
// the rest by stop() or when the owner goes away.
#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "shell/shell.h"

namespace control {

// The time limits of the control centre's waits.
struct Limits {
  std::chrono::milliseconds device{5000};       // one Core Audio or radio call
  std::chrono::milliseconds powershell{15000};  // one PowerShell run
};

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
  ~DeviceCalls();
  DeviceCalls(const DeviceCalls&) = delete;
  DeviceCalls& operator=(const DeviceCalls&) = delete;

  Limits limits();
  void set_limits(Limits limits);

  // Starts `body` on a fresh thread, to be waited for up to `limit` from now. Calls started
  // one after another run side by side.
  template <class T>
  PendingCall<T> start(std::function<T()> body, std::chrono::milliseconds limit) {
    return start_shared<T>({}, std::move(body), limit);
  }

  // As start, but while the call last started under the same non-empty `key` is still running,
  // waits for that one's answer instead of starting another: a read that hangs holds one
  // thread, however often it is asked for.
  template <class T>
  PendingCall<T> start_shared(const std::string& key, std::function<T()> body, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::lock_guard lock(mu_);
    reap();
    if (auto it = shared_.find(key); it != shared_.end())
      return PendingCall<T>(std::any_cast<std::shared_future<T>>(it->second), deadline);
    auto slot = std::make_shared<std::promise<T>>();
    std::shared_future<T> result = slot->get_future().share();
    if (start_locked([slot = std::move(slot), body = std::move(body)]() mutable { slot->set_value(body()); }, key) &&
        !key.empty())
      shared_[key] = result;
    return PendingCall<T>(result, deadline);
  }

  // Runs `body` on a fresh thread and waits for it up to the device limit.
  template <class T>
  CallResult<T> run(std::function<T()> body) {
    return start<T>(std::move(body), limits().device).wait();
  }

  // Threads started and not yet joined.
  std::size_t unjoined();

  // At exit: no call starts any more (they answer as ended abnormally), and the running ones are
  // waited for up to `limit` and joined. False when some are still running; they use the
  // platform, which must then not be torn down under them.
  bool stop(std::chrono::milliseconds limit);

 private:
  struct Call {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
    std::string key;
  };
  // Starts `work` under mu_; false when no thread started (stopped, or none to be had), the work
  // and its promise then gone. An exception ends only its thread and reaches the crash hook, the
  // promise it held broken.
  bool start_locked(std::function<void()> work, std::string key);
  // Joins the calls that have ended and forgets their shared answers; under mu_.
  void reap();

  std::mutex mu_;
  std::condition_variable ended_;
  Limits limits_;
  bool stopped_ = false;
  std::vector<Call> calls_;
  std::map<std::string, std::any, std::less<>> shared_;  // key -> std::shared_future of its answer
};

// The error of a call that did not end with its own answer: "error" for an abnormal end, else
// the time-out text.
base::Error unfinished_call(CallEnd end);

// A device thread's own answer, or the error of one that did not give it.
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
