#include "control/device_calls.h"

#include <algorithm>
#include <system_error>

#include "base/thread.h"
#include "state/lang.h"

namespace control {

namespace {
constexpr state::TextTriple kError{"error", "error", "error"};
constexpr state::TextTriple kNoAnswer{"The device didn't answer in time", "El dispositivo no respondió a tiempo",
                                      "Le périphérique n'a pas répondu à temps"};
}  // namespace

base::Error unfinished_call(CallEnd end) { return state::text_error(end == CallEnd::kTimedOut ? kNoAnswer : kError); }

DeviceCalls::~DeviceCalls() {
  std::vector<Call> calls;
  {
    std::lock_guard lock(mu_);
    calls.swap(calls_);
  }
  for (auto& c : calls) c.thread.join();
}

Limits DeviceCalls::limits() {
  std::lock_guard lock(mu_);
  return limits_;
}

void DeviceCalls::set_limits(Limits limits) {
  std::lock_guard lock(mu_);
  limits_ = limits;
}

void DeviceCalls::reap() {
  std::erase_if(calls_, [this](Call& c) {
    if (!c.finished->load()) return false;
    c.thread.join();
    if (!c.key.empty()) shared_.erase(c.key);
    return true;
  });
}

std::size_t DeviceCalls::unjoined() {
  std::lock_guard lock(mu_);
  reap();
  return calls_.size();
}

bool DeviceCalls::start_locked(std::function<void()> work, std::string key) {
  if (stopped_) return false;
  auto finished = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread t([this, work = std::move(work), finished]() mutable {
      (void)base::run_guarded("control-device", work);
      work = nullptr;  // the promise goes with it: broken when the body threw
      {
        std::lock_guard lock(mu_);
        finished->store(true);
      }
      ended_.notify_all();
    });
    calls_.push_back({std::move(t), std::move(finished), std::move(key)});
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

bool DeviceCalls::stop(std::chrono::milliseconds limit) {
  std::unique_lock lock(mu_);
  stopped_ = true;
  const bool all_ended = ended_.wait_for(lock, limit, [&] {
    return std::all_of(calls_.begin(), calls_.end(), [](const Call& c) { return c.finished->load(); });
  });
  reap();
  return all_ended;
}

std::shared_ptr<DeviceCalls> device_calls(shell::Shell& shell) {
  if (auto calls = shell.state<DeviceCalls>()) return calls;
  shell.manage<DeviceCalls>(std::make_shared<DeviceCalls>());  // the first one made stays
  return shell.state<DeviceCalls>();
}

bool stop_device_calls(shell::Shell& shell, std::chrono::milliseconds limit) {
  auto calls = shell.state<DeviceCalls>();
  return !calls || calls->stop(limit);
}

}  // namespace control
