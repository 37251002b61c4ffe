#include "app/commands/rows.h"

namespace app::commands {

std::vector<Row> spot_rows() { return {}; }

}  // namespace app::commands
