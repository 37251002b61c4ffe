#include "app/app.h"
#include "app/commands/rows.h"
#include "spot/app_list.h"
#include "spot/file_search.h"
#include "spot/spot_open.h"
#include "spot/spot_state.h"
#include "spot/spot_window.h"

namespace app::commands {

std::vector<Row> spot_rows() {
  return {
      // The listing of the start menus and the walk of the user's files are waits in the
      // window's lane: they hold no task worker while they read the disk.
      wait_row<>(
          "spot_apps", {},
          [](Context& c) -> Deferred {
            return Wait([&shell = c.shell, &platform = c.platform,
                         &clock = c.app ? c.app->clock() : base::real_clock()]() -> base::Result<Json> {
              return spot::spot_apps(shell, platform, clock, run_here);
            });
          },
          WaitLanes::Overflow::kQueue),
      wait_row<form::Text>(
          "spot_files", {"q"},
          [](Context& c, std::string q) -> Deferred {
            return Wait([&shell = c.shell, &platform = c.platform, q = std::move(q)]() -> base::Result<Json> {
              return spot::spot_files(*spot::file_index(shell, platform), run_here, q);
            });
          },
          WaitLanes::Overflow::kQueue),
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
