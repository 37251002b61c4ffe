// Files handed to the island's converter. A page that is still loading does not listen yet, and
// an event sent to it is lost: files for an island made for them wait until its page asks for
// its style, the last step of its start, and are sent to it then.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace isla {

// Creates the island window when missing (also with the setting off), then sends it isla:files
// with the paths in the order given, at once or, for a page still loading, once it has started.
// The creation's error text when it cannot be made.
base::Status isla_convert_files(shell::Shell& shell, platform::Platform& platform, const std::vector<std::string>& paths);

// isla_info's answer, the style record. Asked by the island's own page, it also sends the files
// waiting for that page, after the answer.
base::Json isla_info(shell::Shell& shell, std::string_view caller);

}  // namespace isla
