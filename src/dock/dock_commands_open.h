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

// Files dropped on an application of the Applications folder ("shell:AppsFolder\" and its id),
// handed to it through its activation for files. When that fails, the error says in the UI
// language that the files were not opened, with the system's reason after it.
base::Status open_files_with_app(platform::Processes& processes, const std::string& key,
                                 const std::vector<std::string>& files);

}  // namespace dock
