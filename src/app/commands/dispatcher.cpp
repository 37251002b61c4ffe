/*
 * Finds a command's row by name and runs it, either at once on the calling thread or as a runtime
 * task that owns the context, arguments and reply.
 */
#include "app/commands/dispatcher.h"

#include <memory>

namespace app::commands {

Dispatcher::Dispatcher(const std::vector<Row>& table) {
  // Stores pointers into `table`, which must outlive the dispatcher; of two rows with one name,
  // the first stays.
  for (const auto& r : table) index_.emplace(r.name, &r);
}

bool Dispatcher::dispatch(Context base, shell::Invocation& call, shell::Reply& reply) const {
  // Every command name is 6 to 23 bytes long; names are matched exactly.
  if (call.command.size() < 6 || call.command.size() > 23) return false;
  const auto it = index_.find(call.command);
  if (it == index_.end()) return false;
  const Row* row = it->second;
  base.label = call.label;
  base.waits = &waits_;
  if (row->run == Run::kLoop) {
    reply.finish(row->call(base, call.args));
    return true;
  }
  // Taken before `base` is moved into the task.
  auto& runtime = base.runtime;
  auto task = [row, ctx = std::move(base), args = std::move(call.args),
               r = std::make_shared<shell::Reply>(std::move(reply))]() mutable {
    if (row->call_later) return row->call_later(ctx, args, [r](base::Result<Json> result) { r->finish(std::move(result)); });
    r->finish(row->call(ctx, args));
  };
  if (row->run == Run::kTaskInOrder)
    runtime.spawn_in_order(std::move(task));
  else
    runtime.spawn(std::move(task));
  return true;
}

}  // namespace app::commands
