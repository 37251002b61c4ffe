/*
 * Quits the program, reports its state, language and updates, and changes the language and the
 * configuration. Most rows answer straight from the loop, while set_config runs as an ordered task
 * and the two updater calls that need the network go into Wait jobs. update_check and update_last
 * build their replies with the same update_state_json, so a page can read both alike.
 */
#include "app/app.h"
#include "app/commands/rows.h"
#include "app/set_config.h"
#include "app/snapshot.h"
#include "app/tray.h"
#include "state/lang.h"
#include "state/set_lang.h"

namespace app::commands {

std::vector<Row> app_rows() {
  return {
      row<>("app_quit", Run::kLoop, {}, [](Context& c) { c.app->quit_app(); }),
      row<>("get_state", Run::kLoop, {},
            [](Context& c) { return state_snapshot_json(snapshot_state(c.shell), c.label); }),
      row<>("get_lang", Run::kLoop, {}, [](Context&) { return Json(std::string(state::lang_code(state::ui_lang()))); }),
      row<form::Text>("set_lang", Run::kLoop, {"lang"},
                      [](Context& c, std::string lang) {
                        // set_lang decides when the tray is relabelled. The callback refers to c,
                        // so it must not be kept beyond this call.
                        return Json(state::set_lang(c.shell, c.platform.files(), lang,
                                                    [&c] { c.app->tray().relabel(); }));
                      }),
      row<form::AnyJson>("set_config", Run::kTaskInOrder, {"config"},
                         [](Context& c, Json config) { return set_config(*c.app, c.label, config); }),
      // The check and the download wait on the network in the window's lane.
      wait_row<>("update_check", {},
                 [](Context& c) -> Deferred {
                   // Takes the app pointer by value, as c may be gone when the job runs.
                   return Wait([app = c.app]() -> base::Result<Json> {
                     return update_state_json(app->updater().check_update());
                   });
                 }),
      wait_row<>("update_install", {},
                 [](Context& c) -> Deferred {
                   return Wait([app = c.app] { return detail::to_reply(app->updater().install()); });
                 }),
      row<>("update_last", Run::kLoop, {}, [](Context& c) { return update_state_json(c.app->updater().last()); }),
      row<>("update_show", Run::kLoop, {}, [](Context& c) { open_settings_view(c.shell); }),
  };
}

}  // namespace app::commands
