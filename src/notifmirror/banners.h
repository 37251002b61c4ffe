// Windows' own notification banners, turned off per application while the island mirrors the
// notifications, and put back afterwards. Each changed application's previous ShowBanner value
// is recorded in notif_banner_backup.txt in the application-data folder before the registry is
// changed; the restore puts every recorded value back and removes the file. No lock: the
// registry and the file are the whole state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"

namespace notifmirror {

inline constexpr const char* kNotifSettingsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Notifications\\Settings";

struct BannerBackupEntry {
  std::string app_id;                     // the application's key name, as enumerated
  std::optional<std::uint32_t> old_value;  // the previous ShowBanner; none when there was none
  friend bool operator==(const BannerBackupEntry&, const BannerBackupEntry&) = default;
};

// "<app id>\t<old value or none>\n".
std::string format_banner_backup_line(const BannerBackupEntry& entry);
// Lines split at LF (a CR before it dropped), each at its last tab; other lines are ignored.
std::vector<BannerBackupEntry> parse_banner_backup_lines(std::string_view text);

// The most the backup holds: some 5,000 applications of the longest names a key can have, far
// more of real ones. A larger file is kept aside unread, and none that large is ever written.
inline constexpr std::uintmax_t kMaxBannerBackupBytes = 4u << 20;

// Nothing when the application-data folder is unknown.
std::optional<std::filesystem::path> banner_backup_path(platform::Files& files);
bool banner_backup_exists(platform::Files& files);
// The entries of the file; none when it does not exist; an error when it exists but cannot be
// read as UTF-8 text, or is larger than kMaxBannerBackupBytes (then it is kept aside).
base::Result<std::vector<BannerBackupEntry>> read_banner_backup(const std::filesystem::path& path);

// One silencing pass: ShowBanner 0 for every application not skipped, not yet recorded and not
// already silent. Nothing is changed without a backup that can be read and written.
void silence_notif_banners(platform::Platform& platform);
// Puts back every recorded value that is still 0 and removes the file. An unreadable backup is
// kept aside; entries whose value could not be put back stay in the file.
void restore_notif_banners(platform::Platform& platform);

}  // namespace notifmirror
