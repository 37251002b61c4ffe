/*
 * Changes the taskbar's mode and colour and the desktop icons, as tasks or in a Wait job rather
 * than on the loop.
 */
#include "app/commands/rows.h"
#include "dock/desktop_icons_setting.h"
#include "dock/taskbar_color_setting.h"
#include "state/settings_json.h"

namespace app::commands {

std::vector<Row> taskbar_rows() {
  return {
      row<form::Text>("taskbar_set", Run::kTask, {"mode"}, [](Context& c, std::string mode) -> base::Result<Json> {
        // A failure returns here. On success the reply is the new settings as the calling window,
        // named by its label, gets them.
        QB_TRY(settings, dock::set_taskbar_mode(c.shell, c.platform, mode));
        return state::settings_for_window(*settings, c.label);
      }),
      row<form::Text>("taskbar_color", Run::kTask, {"color"},
                      [](Context& c, std::string colour) { return dock::set_taskbar_color(c.shell, c.platform, colour); }),
      // Waits for the elevated copy of this program (and its prompt) in the window's lane.
      wait_row<form::Flag>("desktop_icons", {"on"}, [](Context& c, bool on) -> Deferred {
        return Wait([&shell = c.shell, &platform = c.platform, on]() -> base::Result<Json> {
          // The count becomes the reply, and an error ends the job before it.
          QB_TRY(count, dock::set_desktop_icons(shell, platform, on));
          return Json(*count);
        });
      }),
  };
}

}  // namespace app::commands
