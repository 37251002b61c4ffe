// Opening what a page names: shell places and settings pages only where the program itself goes,
// and the file manager showing a file with the path as one argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/system.h"

namespace dock {

// A target that names a shell place, a settings page or a shell object ("shell:", "ms-", "::" in
// any case) must be one of the places the program opens itself: an application of the Applications
// folder, the Recycle Bin, the start panel's folders, This PC, a settings page or the network list.
// Every other target (paths, web addresses) is left to the shell.
bool page_target_allowed(std::string_view target);

// open_path for a target a page sent: a place not allowed is refused with "Couldn't open" in the
// UI language, and nothing is started.
base::Status open_page_target(platform::Processes& processes, const std::string& target,
                              const std::vector<std::string>& args);

// The file manager's arguments that show `path` selected: "/select," and the path as one argument,
// quoted by the rules a program reads its command line with.
std::vector<std::string> reveal_argv(const std::string& path);

}  // namespace dock
