// The command table: every page command, its arguments, where it runs and its handler. This is
// the one place where a command is registered.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app/commands/args.h"
#include "shell/task_runtime.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace app {
class App;
}

namespace app::commands {

enum class Run { kLoop, kTask };

// What a handler takes from the shell rather than from the page.
struct Context {
  shell::Shell& shell;
  platform::Platform& platform;
  shell::TaskRuntime& runtime;
  std::string label;  // the calling window, as the shell knows it; never from the arguments
  App* app = nullptr;  // the running instance: tray, updater, quit, wallpaper calls
};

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
};

namespace detail {

inline base::Result<Json> to_reply(base::Result<Json> r) { return r; }
inline base::Result<Json> to_reply(base::Status s) {
  if (!s) return base::err(s.error());
  return Json(nullptr);
}
inline base::Result<Json> to_reply(Json j) { return j; }

template <class... Forms, class F, std::size_t... I>
base::Result<Json> decode_and_call([[maybe_unused]] std::string_view name,
                                   [[maybe_unused]] const std::array<std::string_view, sizeof...(Forms)>& keys, F& f,
                                   Context& ctx, [[maybe_unused]] const Json& args, std::index_sequence<I...>) {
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
  using R = std::invoke_result_t<F&, Context&, typename Forms::type...>;
  if constexpr (std::is_void_v<R>) {
    f(ctx, std::move(*std::get<I>(values))...);
    return Json(nullptr);
  } else {
    return to_reply(f(ctx, std::move(*std::get<I>(values))...));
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
  [[maybe_unused]] std::size_t i = 0;
  ((r.args.push_back({keys[i++], Forms::name})), ...);
  r.call = [name, keys, f = std::move(handler)](Context& ctx, const Json& args) mutable {
    return detail::decode_and_call<Forms...>(name, keys, f, ctx, args, std::index_sequence_for<Forms...>{});
  };
  return r;
}

// Every registered command.
const std::vector<Row>& command_table();

}  // namespace app::commands
