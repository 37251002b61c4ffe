// Hiding the Windows taskbar, with the backup that lets it be shown again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/types.h"

namespace platform {
class Platform;
class Windows;
}  // namespace platform

namespace dock {

inline constexpr const char* kTrayBackupFile = "taskbar_hidden_backup.json";
// A backup holds one number; a larger file than this is kept aside unread.
inline constexpr std::uintmax_t kMaxTrayBackupBytes = 64u << 10;

// The taskbar's app-bar state from before this program first changed it.
struct TrayBackup {
  std::int64_t state = 0;
};

// {"state":N}, without spaces.
std::string format_tray_backup(const TrayBackup& backup);
// The object form (other members ignored, `state` given twice refused) or the array form [N].
base::Result<TrayBackup> parse_tray_backup(std::string_view text);

// The primary taskbar (Shell_TrayWnd) first when there is one, then every Shell_SecondaryTrayWnd.
std::vector<platform::Hwnd> find_taskbar_windows(platform::Windows& windows);

// True when taskbar_hidden_backup.json exists in the application-data folder. A path whose
// presence cannot be told counts as present, so a restore still looks at it.
bool taskbar_hidden_backup_exists(const std::filesystem::path& app_dir);

// hide = true records the state first (only when no backup exists yet), switches auto-hide on and
// hides every taskbar window; nothing is hidden when the backup cannot be written. hide = false
// shows every taskbar window again, restores the saved state and deletes the backup; a backup
// that does not read as one is kept aside instead. Nothing happens without a taskbar window.
// Returns whether the taskbar is hidden afterwards.
bool set_taskbar_hidden(platform::Platform& platform, const std::filesystem::path& app_dir, bool hide);

}  // namespace dock
