#include "app/commands/rows.h"
#include "spot/start_actions.h"
#include "spot/start_window.h"

namespace app::commands {

std::vector<Row> start_rows() {
  return {
      row<form::Text>("start_open", Run::kLoop, {"key"},
                      [](Context& c, std::string key) { return spot::start_open(c.shell, c.platform, c.label, key); }),
      row<>("start_hide", Run::kLoop, {}, [](Context& c) { spot::hide_start(c.shell); }),
      // Answered at once; the window work waits for the loop on a thread of its own.
      row<>("start_toggle", Run::kLoop, {},
            [](Context& c) {
              return c.runtime.spawn_thread("start-toggle", [&shell = c.shell, &platform = c.platform] {
                spot::toggle_start(shell, platform);
              });
            }),
      row<form::Text>("start_do", Run::kLoop, {"action"},
                      [](Context& c, std::string action) { return spot::start_do(c.shell, c.platform, c.label, action); }),
  };
}

}  // namespace app::commands
