// The argument forms of page commands, as the command table names them.
#pragma once

#include "base/json_args.h"

namespace app::commands {

using base::decode;
using base::HitRect;
using base::Json;
namespace form = base::form;

}  // namespace app::commands
