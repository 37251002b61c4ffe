#include "app/commands/rows.h"

namespace app::commands {

std::vector<Row> wall_rows() { return {}; }

}  // namespace app::commands
