// A task row's work on the runtime's blocking pool, waited for.
#pragma once

#include <functional>

#include "app/commands/table.h"
#include "shell/blocking.h"
#include "shell/task_runtime.h"

namespace app::commands {

template <class T>
base::Result<T> on_blocking_pool(Context& c, std::function<base::Result<T>()> work) {
  QB_TRY(done, shell::await_blocking<base::Result<T>>(
                   [&c](std::function<void()> job) { c.runtime.spawn_blocking(std::move(job)); }, std::move(work),
                   "the blocking job did not run to its end"));
  return std::move(*done);
}

}  // namespace app::commands
