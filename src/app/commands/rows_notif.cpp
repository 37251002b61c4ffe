#include "app/commands/rows.h"
#include "base/unicode.h"
#include "notifmirror/mirror.h"

namespace app::commands {

std::vector<Row> notif_rows() {
  return {
      row<>("notif_status", Run::kLoop, {}, [](Context& c) { return Json(notifmirror::notif_status(c.shell)); }),
      // The running program's path, which the settings view shows when the database cannot be read.
      row<>("notif_detail", Run::kLoop, {},
            [](Context& c) {
              auto& processes = c.platform.processes();
              const auto exe = processes.image_path(processes.current_pid());
              return Json(exe ? std::string(base::trim_unicode_space(exe->string())) : std::string());
            }),
  };
}

}  // namespace app::commands
