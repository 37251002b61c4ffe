// Desktop shortcuts restyled with rounded-tile icons, and given their own icons back.
#pragma once

#include <filesystem>

#include "base/result.h"

namespace platform {
class Platform;
class Files;
}  // namespace platform

namespace dock {

inline constexpr const char* kMacIconsFolder = "mac_icons";

// The public desktop's store: "Quillbeam" in the machine's ProgramData folder.
base::Result<std::filesystem::path> program_data_dir(platform::Files& files);

// Restyles (on) or restores (off) the shortcuts of one desktop folder, with the backup and the
// icon files of one store folder; returns how many shortcuts changed.
// On: every shortcut not yet recorded gets a tile of its own icon, and is recorded before it is
// changed, so a backup that cannot be written stops the work with nothing unrecorded.
// Off: what could not be put back stays recorded, with the icon files, for the next try.
base::Result<int> set_desktop_mac_icons(platform::Platform& platform, const std::filesystem::path& desktop,
                                        const std::filesystem::path& store, bool on);

// The user's own desktop, with the application-data folder as the store.
base::Result<int> user_desktop_mac_icons(platform::Platform& platform, const std::filesystem::path& app_dir, bool on);

// The work of the elevated run: the public desktop with the ProgramData store, which it makes,
// or takes over, closed to ordinary users. Refused when this program lies in a folder that
// ordinary users may change, or when anything in the store was made by such a user or is a file
// such a user may change.
base::Result<int> set_public_desktop_mac_icons(platform::Platform& platform, bool on);

// Whether this program's own folder is closed to ordinary users, as an elevated copy of it
// needs; the error says why not.
base::Status own_folder_protected(platform::Platform& platform);

}  // namespace dock
