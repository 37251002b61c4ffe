/*
 * Binds the command names of the island's quick button and the Mac edition to their handlers. All
 * rows are kLoop, so the dispatcher runs them on its caller's thread and finishes the reply before
 * returning; a slow handler here would hold up the event loop. Some handlers read the shell or the
 * process list, while others give a constant or the only_on_mac result.
 */
#include "app/commands/rows.h"
#include "isla/clip_history.h"
#include "isla/mac_commands.h"
#include "isla/quick_actions.h"

namespace app::commands {

std::vector<Row> actions_rows() {
  return {
      row<>("notch_shortcut", Run::kLoop, {}, [](Context& c) { return isla::notch_shortcut(c.shell, c.platform.processes()); }),
      // The quick button's automations exist only in the Mac edition.
      row<>("notch_shortcuts", Run::kLoop, {}, [](Context&) { return Json::array(); }),
      row<>("mac_info", Run::kLoop, {},
            [](Context& c) {
              // The bundle folder is worked out from the running executable's own path, looked up
              // by its current pid.
              auto& p = c.platform.processes();
              return isla::mac_info_json(isla::app_bundle_folder(p.image_path(p.current_pid())));
            }),
      row<>("mac_state", Run::kLoop, {}, [](Context&) { return isla::mac_state_json(); }),
      row<>("mac_clip_list", Run::kLoop, {}, [](Context& c) { return Json(isla::clip_history(c.shell)->list()); }),
      row<>("mac_clip_clear", Run::kLoop, {}, [](Context& c) { isla::clear_clip_history(c.shell); }),
      row<>("mac_silence_ready", Run::kLoop, {}, [](Context&) { return Json(false); }),
      row<form::Index>("mac_clip_copy", Run::kLoop, {"i"}, [](Context&, std::uint64_t) -> base::Result<Json> {
        return isla::only_on_mac();
      }),
      row<form::Text, form::NumberOpt>("mac_do", Run::kLoop, {"action", "arg"},
                                       [](Context&, std::string, std::optional<double>) -> base::Result<Json> {
                                         // Both arguments are declared but ignored: the answer is
                                         // the same whatever action is named.
                                         return isla::only_on_mac();
                                       }),
      row<form::Text>("mac_open_pref", Run::kLoop, {"pane"},
                      [](Context&, std::string) -> base::Result<Json> { return isla::only_on_mac(); }),
      row<>("mac_install", Run::kLoop, {}, [](Context&) -> base::Result<Json> { return isla::only_on_mac(); }),
      row<>("mac_create_silence", Run::kLoop, {}, [](Context&) -> base::Result<Json> { return isla::only_on_mac(); }),
  };
}

}  // namespace app::commands
