#include "app/commands/rows.h"
#include "dock/desktop_icons_setting.h"
#include "dock/taskbar_color_setting.h"
#include "state/settings_json.h"

namespace app::commands {

std::vector<Row> taskbar_rows() {
  return {
      row<form::Text>("taskbar_set", Run::kTask, {"mode"}, [](Context& c, std::string mode) -> base::Result<Json> {
        QB_TRY(settings, dock::set_taskbar_mode(c.shell, c.platform, mode));
        return state::settings_for_window(*settings, c.label);
      }),
      row<form::Text>("taskbar_color", Run::kTask, {"color"},
                      [](Context& c, std::string colour) { return dock::set_taskbar_color(c.shell, c.platform, colour); }),
      row<form::Flag>("desktop_icons", Run::kTask, {"on"}, [](Context& c, bool on) -> base::Result<Json> {
        QB_TRY(count, dock::set_desktop_icons(c.shell, c.platform, on));
        return Json(*count);
      }),
  };
}

}  // namespace app::commands
