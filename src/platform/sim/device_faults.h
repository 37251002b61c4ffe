// Faults set on the calls of the sim's radio, WLAN and Bluetooth models, and the operations of
// their asynchronous calls. A fault makes the next `count` calls of one name (every call when
// `count` is negative) fail, answer late or never answer; a call that fails or never answers
// has no effect. Not thread-safe: each model keeps its table under its own lock.
//
//   {call, kind: "fail"|"delay"|"hang"|"none", ms?, count?}   ("none" lifts the call's fault)
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/clock.h"
#include "base/json.h"
#include "base/result.h"
#include "platform/devices.h"
#include "platform/radios.h"

namespace sim {

struct DeviceFault {
  enum class Kind { kFail, kDelay, kHang };
  Kind kind = Kind::kFail;
  std::chrono::milliseconds delay{0};
  int count = -1;
};

class DeviceFaults {
 public:
  // `calls`: the names a fault can be set on.
  explicit DeviceFaults(std::span<const std::string_view> calls) : calls_(calls) {}
  // Sets or lifts a fault from its control arguments.
  base::Status set(const base::Json& args);
  // The fault the next call of `call` meets, counted down.
  std::optional<DeviceFault> take(std::string_view call);
  // {call: {kind, ms, count}} of the faults in force.
  base::Json json() const;

 private:
  std::span<const std::string_view> calls_;
  std::map<std::string, DeviceFault, std::less<>> faults_;
};

// The error of a failed call: E_FAIL with the call's name.
std::string fault_text(std::string_view call);

// A WinRT operation of the sim: it completes after `ready_after`, or never (nullopt). Its wait
// sleeps on the sim's clock, up to the limit.
template <class T>
class SimAsync final : public platform::AsyncOperation<T> {
 public:
  SimAsync(base::Clock& clock, std::optional<std::chrono::milliseconds> ready_after, base::Result<T> result)
      : clock_(clock), ready_after_(ready_after), result_(std::move(result)) {}

  base::Result<T> wait_for(std::chrono::milliseconds limit) override {
    const bool in_time = ready_after_ && *ready_after_ <= limit;
    const auto waited = in_time ? *ready_after_ : limit;
    if (waited.count() > 0) clock_.sleep_for(waited, {});
    if (!in_time) return base::err(platform::hresult_text("This operation returned because the timeout period expired.", platform::kHresultTimeout));
    if (!result_) return base::err("the operation's result was already taken");
    base::Result<T> r = std::move(*result_);
    result_.reset();
    return r;
  }

 private:
  base::Clock& clock_;
  std::optional<std::chrono::milliseconds> ready_after_;
  std::optional<base::Result<T>> result_;
};

// The operation of one call meeting `fault`; `make` runs (and has its effect) only when the call
// is to complete.
template <class T>
platform::Async<T> sim_async(base::Clock& clock, std::string_view call, const std::optional<DeviceFault>& fault,
                             const std::function<base::Result<T>()>& make) {
  if (fault && fault->kind == DeviceFault::Kind::kHang)
    return std::make_unique<SimAsync<T>>(clock, std::nullopt, base::err(fault_text(call)));
  if (fault && fault->kind == DeviceFault::Kind::kFail)
    return std::make_unique<SimAsync<T>>(clock, std::chrono::milliseconds(0), base::err(fault_text(call)));
  return std::make_unique<SimAsync<T>>(clock, fault ? fault->delay : std::chrono::milliseconds(0), make());
}

}  // namespace sim
