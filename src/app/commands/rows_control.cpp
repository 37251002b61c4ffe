#include "app/commands/rows.h"
#include "control/audio_outputs.h"
#include "control/battery.h"
#include "control/control_commands.h"
#include "control/control_state.h"
#include "app/commands/on_blocking_pool.h"

namespace app::commands {

namespace {

constexpr const char* kUnfinished = "the blocking job did not finish";

// Runs `work` on the runtime's blocking pool and waits for its value.
template <class T>
base::Result<T> blocking(Context& c, std::function<T()> work) {
  return await_on_pool<T>(c, std::move(work), kUnfinished);
}

}  // namespace

std::vector<Row> control_rows() {
  return {
      row<form::Rect, form::RectOpt>("control_hit", Run::kLoop, {"pill", "panel"},
                                     [](Context& c, HitRect pill, std::optional<HitRect> panel) {
                                       control::control_hit(c.shell, pill, panel);
                                     }),
      row<form::Flag>("control_focus", Run::kLoop, {"on"},
                      [](Context& c, bool on) { control::control_focus(c.shell, c.platform, on); }),
      row<form::Text>("control_action", Run::kLoop, {"name"},
                      [](Context& c, std::string name) { return control::control_action(c.shell, c.platform, name); }),
      // The brightness is read and set by PowerShell, a wait in the window's lane; the rest are
      // quick device calls on the blocking pool. A reading never fails once its argument is
      // read: a job that did not finish answers the defaults.
      wait_row<form::Flag>("control_state", {"brightness"}, [](Context& c, bool brightness) -> Deferred {
        auto read = [&shell = c.shell, &platform = c.platform, brightness] {
          return control::control_state_json(control::read_control_state(shell, platform, brightness));
        };
        if (brightness) return Wait([read] { return base::Result<Json>(read()); });
        return base::Result<Json>(blocking<Json>(c, read).value_or(control::control_state_json({})));
      }),
      wait_row<form::Text, form::Number>("control_set", {"what", "value"},
                                         [](Context& c, std::string what, double value) -> Deferred {
                                           auto set = [&shell = c.shell, &platform = c.platform, what, value] {
                                             return detail::to_reply(control::control_set(shell, platform, what, value));
                                           };
                                           if (what == "brightness") return Wait(set);
                                           auto done = blocking<base::Result<Json>>(c, set);
                                           if (!done) return base::Result<Json>(base::err(done.error()));
                                           return std::move(*done);
                                         }),
      row<>("control_audio_list", Run::kTask, {}, [](Context& c) -> base::Result<Json> {
        QB_TRY(list, blocking<base::Result<Json>>(c, [&c] { return control::control_audio_list(c.shell, c.platform); }));
        return *list;
      }),
      row<form::Text>("control_audio_default", Run::kTask, {"id"}, [](Context& c, std::string id) -> base::Status {
        QB_TRY(done, blocking<base::Status>(c, [&c, id] { return control::control_audio_default(c.shell, c.platform, id); }));
        return *done;
      }),
      // Never fails: every failure reads as a computer without a battery.
      row<>("control_battery", Run::kTask, {}, [](Context& c) {
        auto info = blocking<Json>(c, [&c] { return control::battery_json(control::battery_info(c.platform.power().get_system_power_status())); });
        return info ? *info : Json(nullptr);
      }),
  };
}

}  // namespace app::commands
