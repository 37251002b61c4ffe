// A task row's work on the runtime's blocking pool, waited for.
#pragma once

#include <functional>
#include <string>

#include "app/commands/table.h"
#include "shell/blocking.h"
#include "shell/task_runtime.h"

namespace app::commands {

inline constexpr const char* kBlockingUnfinished = "the blocking job did not run to its end";

// The runtime's blocking pool, as the modules that hand work to it take it.
inline shell::SpawnBlocking blocking_pool(Context& c) {
  return [&c](std::function<void()> job) { c.runtime.spawn_blocking(std::move(job)); };
}

// `work`'s value, or `unfinished` when the job never ran to its end.
template <class T>
base::Result<T> await_on_pool(Context& c, std::function<T()> work, const std::string& unfinished = kBlockingUnfinished) {
  return shell::await_blocking<T>(blocking_pool(c), std::move(work), unfinished);
}

// The same for work that may fail: its own error, or `unfinished`.
template <class T>
base::Result<T> on_blocking_pool(Context& c, std::function<base::Result<T>()> work,
                                 const std::string& unfinished = kBlockingUnfinished) {
  QB_TRY(done, await_on_pool<base::Result<T>>(c, std::move(work), unfinished));
  return std::move(*done);
}

}  // namespace app::commands
