// One Windows device call on a short-lived thread of its own, which the caller starts, waits for
// and joins. The waits inside the call carry their own time limits, so the join is bounded.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/thread.h"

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

}  // namespace control
