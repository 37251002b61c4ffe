#include "app/commands/rows.h"

namespace app::commands {

std::vector<Row> control_rows() { return {}; }

}  // namespace app::commands
