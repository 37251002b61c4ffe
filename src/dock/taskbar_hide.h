// Hiding the Windows taskbar, with the backup that lets it be shown again.
#pragma once

#include <filesystem>

namespace platform {
class Platform;
}

namespace dock {

// True when taskbar_hidden_backup.json exists in the application-data folder.
bool taskbar_hidden_backup_exists(const std::filesystem::path& app_dir);
// hide = false shows every taskbar window again, restores the saved state and deletes the backup.
void set_taskbar_hidden(platform::Platform& platform, const std::filesystem::path& app_dir, bool hide);

}  // namespace dock
