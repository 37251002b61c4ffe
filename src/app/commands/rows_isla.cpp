#include "app/commands/rows.h"

namespace app::commands {

std::vector<Row> isla_rows() { return {}; }

}  // namespace app::commands
