#include "app/app.h"
#include "app/commands/rows.h"
#include "dock/dock_icon.h"
#include "dock/dock_state.h"
#include "dock/dock_window.h"
#include "dock/taskbar_setting.h"
#include "isla/quick_actions.h"
#include "spot/app_list.h"

namespace app::commands {

std::vector<Row> dock_rows() {
  return {
      row<form::Text, form::Flag>("dock_icon", Run::kTask, {"key", "mac"},
                                  [](Context& c, std::string key, bool mac) -> base::Result<Json> {
                                    const dock::IconEnv env{c.shell, c.platform,
                                                            c.app ? c.app->clock() : base::real_clock(),
                                                            [&c](std::function<void()> work) {
                                                              c.runtime.spawn_blocking(std::move(work));
                                                            }};
                                    QB_TRY(url, dock::dock_icon(env, key, mac));
                                    return Json(std::move(*url));
                                  }),
      row<>("dock_state", Run::kLoop, {},
            [](Context& c) { return state::dock_state_json(dock::build_dock_state(c.shell, c.platform)); }),
      row<form::Number, form::Number, form::Number, form::Number>(
          "dock_hit", Run::kLoop, {"x", "y", "w", "h"},
          [](Context& c, double x, double y, double w, double h) { dock::set_dock_hit_rect(c.shell, x, y, w, h); }),
      row<>("dock_apps", Run::kTask, {}, [](Context& c) {
        return spot::dock_apps(c.platform, [&c](std::function<void()> work) { c.runtime.spawn_blocking(std::move(work)); });
      }),
      row<>("toggle_win_taskbar", Run::kLoop, {},
            [](Context& c) { return Json(dock::toggle_hide_taskbar(c.shell, c.platform)); }),
      // Windows' own taskbar settings page; whether it opens is not reported.
      row<>("taskbar_settings", Run::kLoop, {},
            [](Context& c) { (void)isla::open_with_explorer(c.platform.processes(), "ms-settings:taskbar"); }),
  };
}

}  // namespace app::commands
