#include "control/device_calls.h"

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
  std::erase_if(calls_, [](Call& c) {
    if (!c.finished->load()) return false;
    c.thread.join();
    return true;
  });
}

std::size_t DeviceCalls::unjoined() {
  std::lock_guard lock(mu_);
  reap();
  return calls_.size();
}

void DeviceCalls::start(std::function<void()> work, std::shared_ptr<std::atomic<bool>> finished) {
  std::lock_guard lock(mu_);
  reap();
  try {
    std::thread t([work = std::move(work), finished]() mutable {
      (void)base::run_guarded("control-device", work);
      work = nullptr;  // the promise goes with it: broken when the body threw
      finished->store(true);
    });
    calls_.push_back({std::move(t), std::move(finished)});
  } catch (const std::system_error&) {
    // No thread: the work and its promise are gone, which the waiter sees as an abnormal end.
  }
}

std::shared_ptr<DeviceCalls> device_calls(shell::Shell& shell) {
  if (auto calls = shell.state<DeviceCalls>()) return calls;
  shell.manage<DeviceCalls>(std::make_shared<DeviceCalls>());  // the first one made stays
  return shell.state<DeviceCalls>();
}

}  // namespace control
