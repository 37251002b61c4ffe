// Waiting on a task for work handed to the blocking pool.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "base/result.h"

namespace shell {

// Hands work to the task runtime's blocking pool and returns at once.
using SpawnBlocking = std::function<void(std::function<void()> work)>;

// Runs `work` through `spawn` and waits for its value. The job alone holds the promise, so a
// job that is dropped unrun, or ends by an exception, gives the error `unfinished` instead of a
// wait without end.
template <class T>
base::Result<T> await_blocking(const SpawnBlocking& spawn, std::function<T()> work, const std::string& unfinished) {
  auto done = std::make_shared<std::promise<T>>();
  auto result = done->get_future();
  spawn([done = std::move(done), work = std::move(work)] { done->set_value(work()); });
  try {
    return result.get();
  } catch (const std::future_error&) {
    return base::err(unfinished);
  }
}

}  // namespace shell
