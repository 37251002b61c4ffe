/*
 * Serves the menu bar: it records the bar's hit zones, names the front app, lists and ends running
 * apps, and carries out menu actions. Each row runs on the loop and hands the shell and platform
 * on to the menubar functions.
 */
#include <chrono>
#include <thread>

#include "app/app.h"
#include "app/commands/rows.h"
#include "app/tray.h"
#include "menubar/actions.h"
#include "menubar/front_app.h"
#include "menubar/records.h"
#include "menubar/running.h"

namespace app::commands {

std::vector<Row> menubar_rows() {
  return {
      row<form::Rect, form::RectOpt>("menubar_hit", Run::kLoop, {"bar", "drop"},
                                     [](Context& c, base::HitRect bar, std::optional<base::HitRect> drop) {
                                       // Bar and drop are replaced together, so a call without a
                                       // drop also clears the one set before.
                                       menubar::menubar_records(c.shell)->zones.set({bar, drop});
                                     }),
      row<>("menubar_app", Run::kLoop, {}, [](Context& c) { return menubar::menubar_app(c.shell); }),
      row<form::Text>("menubar_do", Run::kLoop, {"action"},
                      [](Context& c, std::string action) {
                        // The callbacks refer to c, so the host serves this call only. Without an
                        // app the quit callback does nothing, and the last one blocks whichever
                        // thread calls it.
                        const menubar::Host host{
                            [&c] {
                              if (c.app) c.app->quit_app();
                            },
                            [&c] { show_main_window(c.shell); },
                            [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }};
                        return menubar::menubar_do(c.shell, c.platform, host, action);
                      }),
      row<>("menubar_apps", Run::kLoop, {},
            [](Context& c) { return menubar::running_apps_json(menubar::list_running_apps(c.shell, c.platform)); }),
      row<form::U32List>("menubar_kill", Run::kLoop, {"pids"}, [](Context& c, std::vector<std::uint32_t> pids) {
        return menubar::menubar_kill(c.shell, c.platform, pids);
      }),
  };
}

}  // namespace app::commands
