// One Windows device call on a short-lived thread of its own, which the caller starts, waits for
// and joins, and the time-limited wait on a device operation, which keeps that join bounded.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/thread.h"
#include "platform/devices.h"

namespace control {

// The body's result; nullopt when the thread could not start or ended abnormally.
template <class R>
std::optional<R> run_device_thread(std::string name, const std::function<R()>& body) {
  std::optional<R> result;
  auto thread = base::Thread::start(std::move(name), [&](std::stop_token) { result.emplace(body()); });
  if (!thread) return std::nullopt;
  if (!thread->join()) return std::nullopt;
  return result;
}

// The operation's result, the failure of the call that started it, or its wait's failure.
template <class T>
base::Result<T> await_operation(base::Result<platform::Async<T>> started, std::chrono::milliseconds limit) {
  if (!started) return base::err(started.error());
  if (!*started) return base::err("the call gave no operation");
  return (*started)->wait_for(limit);
}

}  // namespace control
