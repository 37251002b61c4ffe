// The command table: every page command, its arguments, where it runs and its handler. This is
// the one place where a command is registered.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "app/commands/args.h"
#include "app/commands/wait_lanes.h"
#include "shell/task_runtime.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace app {
class App;
}

namespace app::commands {

enum class Run {
  kLoop,         // answered at once on the event-loop thread
  kTask,         // a task on the worker pool
  kTaskInOrder,  // a task started only once every earlier kTaskInOrder call has ended: settings changes
};

// What a handler takes from the shell rather than from the page.
struct Context {
  shell::Shell& shell;
  platform::Platform& platform;
  shell::TaskRuntime& runtime;
  std::string label;  // the calling window, as the shell knows it; never from the arguments
  App* app = nullptr;  // the running instance: tray, updater, quit, wallpaper calls
  WaitLanes* waits = nullptr;  // the windows' lanes of long waits; set by the dispatcher
};

// The reply of a command that waits for the user, given once from any thread.
using Done = std::function<void(base::Result<Json>)>;

struct ArgSpec {
  std::string_view key;
  std::string_view form;
};

struct Row {
  std::string_view name;
  Run run = Run::kLoop;
  std::vector<ArgSpec> args;
  // Decodes the arguments in order, then runs the handler.
  std::function<base::Result<Json>(Context&, const Json& args)> call;
  // Instead of `call`, for a command that waits for the user: decodes, starts the wait and
  // returns; the reply goes to `done` once the user has answered, so no thread waits meanwhile.
  std::function<void(Context&, const Json& args, Done done)> call_later;
};

namespace detail {

inline base::Result<Json> to_reply(base::Result<Json> r) { return r; }
inline base::Result<Json> to_reply(base::Status s) {
  if (!s) return base::err(s.error());
  return Json(nullptr);
}
inline base::Result<Json> to_reply(Json j) { return j; }

template <class... Forms, std::size_t... I>
base::Result<std::tuple<typename Forms::type...>> decode_all(
    [[maybe_unused]] std::string_view name, [[maybe_unused]] const std::array<std::string_view, sizeof...(Forms)>& keys,
    [[maybe_unused]] const Json& args, std::index_sequence<I...>) {
  std::tuple<std::optional<typename Forms::type>...> values;
  std::string error;
  // Decode in order; stop at the first bad argument.
  const bool ok = ([&] {
    auto r = decode<Forms>(name, args, keys[I]);
    if (!r) {
      error = r.error();
      return false;
    }
    std::get<I>(values).emplace(std::move(r).value());
    return true;
  }() && ...);
  if (!ok) return base::err(error);
  return std::tuple<typename Forms::type...>(std::move(*std::get<I>(values))...);
}

template <class... Forms>
std::vector<ArgSpec> arg_specs(const std::array<std::string_view, sizeof...(Forms)>& keys) {
  std::vector<ArgSpec> specs;
  [[maybe_unused]] std::size_t i = 0;
  ((specs.push_back({keys[i++], Forms::name})), ...);
  return specs;
}

template <class F, class... Values>
base::Result<Json> call_handler(F& f, Context& ctx, Values&&... values) {
  using R = std::invoke_result_t<F&, Context&, Values...>;
  if constexpr (std::is_void_v<R>) {
    f(ctx, std::forward<Values>(values)...);
    return Json(nullptr);
  } else {
    return to_reply(f(ctx, std::forward<Values>(values)...));
  }
}

}  // namespace detail

// A row whose handler takes the decoded arguments in the order of `keys`:
//   row<form::Index, form::Text>("set_wallpaper", Run::kTask, {"monitor", "id"}, handler)
template <class... Forms, class F>
Row row(std::string_view name, Run run, std::array<std::string_view, sizeof...(Forms)> keys, F handler) {
  Row r;
  r.name = name;
  r.run = run;
  r.args = detail::arg_specs<Forms...>(keys);
  r.call = [name, keys, f = std::move(handler)](Context& ctx, const Json& args) mutable -> base::Result<Json> {
    QB_TRY(values, detail::decode_all<Forms...>(name, keys, args, std::index_sequence_for<Forms...>{}));
    return std::apply([&](auto&&... v) { return detail::call_handler(f, ctx, std::move(v)...); }, std::move(*values));
  };
  return r;
}

// A task row whose handler waits for the user: it takes the decoded arguments, then `Done`.
//   waiting_row<form::Flag>("pick_files", {"folder"}, [](Context&, bool folder, Done done) {...})
template <class... Forms, class F>
Row waiting_row(std::string_view name, std::array<std::string_view, sizeof...(Forms)> keys, F handler) {
  Row r;
  r.name = name;
  r.run = Run::kTask;
  r.args = detail::arg_specs<Forms...>(keys);
  r.call_later = [name, keys, f = std::move(handler)](Context& ctx, const Json& args, Done done) mutable {
    auto values = detail::decode_all<Forms...>(name, keys, args, std::index_sequence_for<Forms...>{});
    if (!values) return done(base::err(values.error()));
    std::apply([&](auto&&... v) { f(ctx, std::move(v)..., std::move(done)); }, std::move(*values));
  };
  return r;
}

// The long part of a command (the network, another program, walking or copying files, decoding
// pictures), left to a thread of its own; its value or error is the reply.
using Wait = std::function<base::Result<Json>()>;
// What a handler with a long part gives back: the reply at once (an error, or an answer it
// already has), or the wait that makes it.
using Deferred = std::variant<base::Result<Json>, Wait>;

namespace detail {

// Answers now, or runs the wait in the calling window's lane and answers from there.
inline void answer_or_wait(Context& ctx, Deferred step, WaitLanes::Overflow overflow, const Done& done) {
  if (auto* now = std::get_if<base::Result<Json>>(&step)) return done(std::move(*now));
  if (!ctx.waits) return done(base::err("the command has no lane to wait in"));
  auto started = ctx.waits->start(
      ctx.runtime, ctx.label, [wait = std::get<Wait>(std::move(step)), done] { done(wait()); }, overflow);
  if (!started) done(base::err(started.error()));
}

}  // namespace detail

// Starts `job` as a wait in the calling window's lane, queued behind the window's other waits
// past their bound, for work that the page does not ask again; an error in the UI language when
// it will not run. The job may start after the context is gone.
inline std::function<base::Status(std::function<void()>)> lane_starter(Context& c) {
  return [&runtime = c.runtime, waits = c.waits, label = c.label](std::function<void()> job) -> base::Status {
    if (!waits) return base::err("the command has no lane to wait in");
    return waits->start(runtime, label, std::move(job), WaitLanes::Overflow::kQueue);
  };
}

// Work handed to the blocking pool runs at once on the calling thread: for a wait, which is on a
// thread of its own already.
inline void run_here(std::function<void()> job) { job(); }

// A task row whose handler does its quick part (arguments, settings, checks) on the worker and
// hands back the long wait, which runs on a thread of its own: no worker is held meanwhile, and
// the calling window has at most kWaitsPerWindow such waits in flight. Past that the command
// fails with kTooManyWaits, or queues when `overflow` says so. With `run` kTaskInOrder the quick
// part keeps its place among the settings changes; the wait runs beside them.
//   wait_row<form::Text>("ai_ask", {"q"}, [](Context& c, std::string q) -> Deferred { ... })
template <class... Forms, class F>
Row wait_row(std::string_view name, std::array<std::string_view, sizeof...(Forms)> keys, F handler,
             WaitLanes::Overflow overflow = WaitLanes::Overflow::kRefuse, Run run = Run::kTask) {
  Row r;
  r.name = name;
  r.run = run;
  r.args = detail::arg_specs<Forms...>(keys);
  r.call_later = [name, keys, overflow, f = std::move(handler)](Context& ctx, const Json& args, Done done) mutable {
    auto values = detail::decode_all<Forms...>(name, keys, args, std::index_sequence_for<Forms...>{});
    if (!values) return done(base::err(values.error()));
    Deferred step = std::apply([&](auto&&... v) -> Deferred { return f(ctx, std::move(v)...); }, std::move(*values));
    detail::answer_or_wait(ctx, std::move(step), overflow, done);
  };
  return r;
}

// Every registered command.
const std::vector<Row>& command_table();

}  // namespace app::commands
