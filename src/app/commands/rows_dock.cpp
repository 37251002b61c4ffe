#include "app/commands/rows.h"

namespace app::commands {

std::vector<Row> dock_rows() { return {}; }

}  // namespace app::commands
