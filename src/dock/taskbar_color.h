// The taskbar's colour mode: the user's theme and accent values in the registry, written dark or
// in a palette of one colour, with the backup that puts them back as they were.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace platform {
class Platform;
}

namespace dock {

inline constexpr const char* kColorBackupFile = "taskbar_backup.json";
// Eight values of a few bytes each; a larger file than this is kept aside unread, and none that
// large is ever written.
inline constexpr std::uintmax_t kMaxColorBackupBytes = 1u << 20;

// A value that did not exist before the change.
struct MissingValue {
  friend bool operator==(const MissingValue&, const MissingValue&) = default;
};
using SavedRegValue = std::variant<std::uint32_t, std::vector<std::uint8_t>, MissingValue>;

// One backed-up value under HKEY_CURRENT_USER.
struct ColorEntry {
  std::string key;
  std::string name;
  SavedRegValue val;
  friend bool operator==(const ColorEntry&, const ColorEntry&) = default;
};

// The eight values the colour mode touches, in backup order.
struct ColorValueName {
  const char* key;
  const char* name;
};
const std::array<ColorValueName, 8>& taskbar_color_values();

// Indented JSON: [{"key": ..., "name": ..., "val": {"Dword": n} | {"Binary": [..]} | "Missing"}].
std::string format_color_backup(const std::vector<ColorEntry>& entries);
base::Result<std::vector<ColorEntry>> parse_color_backup(std::string_view text);

// "#" and six hexadecimal digits of either case.
bool valid_taskbar_color(std::string_view colour);

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
// Seven shades of the colour's hue, lightest first; a colour that does not parse gives the
// shades of a muted violet.
std::array<Rgb, 7> taskbar_palette(std::string_view colour);

// Mode "off" puts the backed-up values back and deletes the backup; "dark" and "color" back the
// values up first (only when no backup exists; nothing changes when it cannot be written) and
// then write them. Windows is told that the colour set changed after every change.
base::Status apply_taskbar_mode(platform::Platform& platform, const std::filesystem::path& app_dir,
                                std::string_view mode, std::string_view colour);

}  // namespace dock
