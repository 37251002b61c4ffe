// Opening a launcher result: the launcher hides, then the key, path or address is opened.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace spot {

// Only the launcher's own page may ask (it starts programs): from any other window it is an
// error and nothing is hidden or opened. Otherwise the launcher hides first, also when the
// opening then fails with open_path's text.
base::Status spot_open(shell::Shell& shell, platform::Platform& platform, std::string_view caller, const std::string& key);

}  // namespace spot
