#include "app/app.h"
#include "app/commands/on_blocking_pool.h"
#include "app/commands/rows.h"
#include "spot/app_list.h"
#include "spot/file_search.h"
#include "spot/spot_open.h"
#include "spot/spot_state.h"
#include "spot/spot_window.h"

namespace app::commands {

std::vector<Row> spot_rows() {
  return {
      row<>("spot_apps", Run::kTask, {}, [](Context& c) {
        return spot::spot_apps(c.shell, c.platform, c.app ? c.app->clock() : base::real_clock(),
                               blocking_pool(c));
      }),
      row<form::Text>("spot_files", Run::kTask, {"q"},
                      [](Context& c, std::string q) {
                        auto index = spot::file_index(c.shell, c.platform);
                        return spot::spot_files(*index, blocking_pool(c), q);
                      }),
      row<form::Text>("spot_open", Run::kLoop, {"key"},
                      [](Context& c, std::string key) { return spot::spot_open(c.shell, c.platform, c.label, key); }),
      row<>("spot_hide", Run::kLoop, {}, [](Context& c) { spot::hide_spot(c.shell); }),
      // Answered at once; the window work runs off the loop, which it waits for.
      row<>("spot_toggle", Run::kLoop, {},
            [](Context& c) {
              c.runtime.spawn_blocking([&shell = c.shell, &platform = c.platform] { spot::toggle_spot(shell, platform); });
            }),
      row<>("spot_hotkey", Run::kLoop, {}, [](Context& c) { return Json(spot::spot_state(c.shell)->hotkey_label()); }),
  };
}

}  // namespace app::commands
