// The application in front as the menu bar names it: the last foreground window that belongs to
// another process, recorded by the watcher, and the {name, explorer} the page is shown.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "menubar/records.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace menubar {

// The key of the desktop, whose foreground windows are Progman and WorkerW.
inline constexpr const char* kDesktopKey = "C:\\Windows\\explorer.exe";

// The key, lower-cased, is longer than 12 bytes and ends in "\explorer.exe" (or in "explorer.exe"
// after the machine's own folder separator).
bool is_explorer_key(std::string_view key);
// "Explorer", "Explorador" or "Explorateur" by the UI language.
std::string shell_name();

// {"name":..,"explorer":..} in that order.
base::Json front_app_json(const std::string& name, bool explorer);
// The stored record's name and shell flag; the shell's own name before any record.
base::Json menubar_app(shell::Shell& shell);

// Who the foreground window `fg` belongs to: its key and process (for a hosted application's
// frame, the first child of another process, else the frame's own); none when the process is
// this one, unknown or gives no key.
struct Foreground {
  std::string key;
  platform::Pid pid = 0;
};
std::optional<Foreground> foreground_owner(platform::Platform& platform, platform::Hwnd fg);

// One tracking step: when the foreground window changed to one of another process, records it
// and tells the page `menubar:app` when its name or shell flag changed.
void track_front_app(shell::Shell& shell, platform::Platform& platform);

}  // namespace menubar
