// The running applications: the listed windows grouped by application key, each application
// named from its program's version resource.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dock/app_windows.h"
#include "platform/platform.h"

namespace dock {

struct RunningApp {
  std::string key;   // as the application's first window spells it
  std::string name;  // plain text
  std::vector<platform::Hwnd> windows;  // z-order, top first
  platform::Pid pid = 0;                // of the first window
};

// Outside text (a version string, a window title) as plain text: invalid UTF-8 replaced,
// control characters taken out, white space trimmed.
std::string plain_text(std::string_view text);

// "FileDescription", else "ProductName" of the program's version resource, as plain text; a
// value of 33 bytes or more is no name. Nothing when neither gives one.
std::optional<std::string> version_name(platform::Platform& platform, const std::filesystem::path& exe);

// The windows grouped by key, compared without regard to case, in the order of each
// application's first window. Names come from the version resource of the first window's
// program, else its file name without extension, else the key.
std::vector<RunningApp> group_running_apps(platform::Platform& platform, const std::vector<AppWindow>& windows);

}  // namespace dock
