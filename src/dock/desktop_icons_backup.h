// The record of restyled desktop shortcuts: for each, the icon it had before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace dock {

inline constexpr const char* kIconBackupFile = "desktop_icons_backup.json";
// The largest backup read or written: some 50,000 shortcuts, far beyond any desktop.
inline constexpr std::uintmax_t kMaxIconBackupBytes = 16u << 20;

struct IconEntry {
  std::string lnk;   // the shortcut file's full path
  std::string icon;  // its icon location before the change; empty for its default icon
  std::int32_t index = 0;
  friend bool operator==(const IconEntry&, const IconEntry&) = default;
};

// An indented list, members in the order lnk, icon, index; "[]" when empty.
std::string format_icon_backup(const std::vector<IconEntry>& entries);
base::Result<std::vector<IconEntry>> parse_icon_backup(std::string_view text);

// The store's backup: empty when there is none. One that cannot be read is kept aside so that
// the next write cannot destroy it, and counts as empty. One larger than kMaxIconBackupBytes is
// refused unread and left where it is: it may hold the only record of the shortcuts' own icons.
base::Result<std::vector<IconEntry>> read_icon_backup(const std::filesystem::path& store);

// Replaces the store's backup; refused, with nothing written, beyond kMaxIconBackupBytes.
base::Status write_icon_backup(const std::filesystem::path& store, const std::vector<IconEntry>& entries);

}  // namespace dock
