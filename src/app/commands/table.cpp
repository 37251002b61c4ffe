/*
 * Joins the command groups' rows into one list on the first call; later calls return that same
 * list.
 */
#include "app/commands/rows.h"

namespace app::commands {

const std::vector<Row>& command_table() {
  static const std::vector<Row> table = [] {
    std::vector<Row> t;
    // `part` is a copy because an initializer list's elements are const; its rows can then be
    // moved out.
    for (auto part : {app_rows(), wall_rows(), isla_rows(), notif_rows(), media_rows(), dock_rows(), control_rows(),
                      spot_rows(), notchx_rows(), actions_rows(),
                      ai_rows(),
                      control_net_rows(), start_rows(), taskbar_rows(), menubar_rows(), widgets_rows()})
      for (auto& r : part) t.push_back(std::move(r));
    return t;
  }();
  return table;
}

}  // namespace app::commands
