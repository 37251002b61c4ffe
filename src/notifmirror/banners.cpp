/*
 * Switches off the notification banners of other applications through their ShowBanner registry
 * value and later puts the old values back. A text file in the application data folder ties the
 * two halves together: silence_notif_banners records each application there before it changes the
 * registry, and restore_notif_banners works from that record alone. The file holds one line per
 * application and is rewritten whole on each change.
 */
#include "notifmirror/banners.h"

#include <charconv>
#include <iostream>
#include <system_error>

#include "base/file.h"
#include "base/path_text.h"
#include "base/unicode.h"
#include "context/context_config.h"
#include "notifmirror/toast_text.h"
#include "platform/app_data.h"

namespace notifmirror {
namespace fs = std::filesystem;
using platform::Hive;

namespace {

constexpr const char* kShowBanner = "ShowBanner";

std::string app_key(const std::string& app_id) {
  std::string key = kNotifSettingsKey;
  key += '\\';
  key += app_id;
  return key;
}

// (present, value): present only as a DWORD.
std::optional<std::uint32_t> read_show_banner(platform::Registry& reg, const std::string& app_id) {
  auto v = reg.get_value(Hive::kCurrentUser, app_key(app_id), kShowBanner);
  if (!v || v->type != platform::RegType::kDword) return std::nullopt;
  if (const auto* d = std::get_if<std::uint32_t>(&v->data)) return *d;
  return std::nullopt;
}

// Reads a whole decimal number that fits 32 bits, with at most one plus sign: "+5" gives 5, while
// "none", "5x" and "4294967296" give nothing. from_chars takes no plus itself, so it is removed
// first.
std::optional<std::uint32_t> parse_old_value(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string format_backup(const std::vector<BannerBackupEntry>& entries) {
  std::string text;
  for (const auto& e : entries) text += format_banner_backup_line(e);
  return text;
}

// A name whose line would not read back as itself (a line break in it) is never changed, so it
// can never spoil the file.
bool recordable(const BannerBackupEntry& e) {
  // A name "a\nb" comes back as the entry "b" and is refused. A tab in a name does no harm, as the
  // reader splits at the last one.
  const auto back = parse_banner_backup_lines(format_banner_backup_line(e));
  return back.size() == 1 && back[0] == e;
}

// The backup's entries, or why they cannot be read; `kept_aside` when the reader has moved a
// file too large to read out of the way.
struct BackupRead {
  base::Result<std::vector<BannerBackupEntry>> entries;
  bool kept_aside = false;
};

BackupRead read_backup(const fs::path& path) {
  using Found = base::OwnFile::Found;
  auto read = base::read_own_file(path, kMaxBannerBackupBytes);
  // No file means that nothing is recorded yet, which is a valid empty list and not an error.
  if (read.found == Found::kMissing) return {std::vector<BannerBackupEntry>{}};
  if (!read.ok()) return {base::err(read.why), read.found == Found::kTooLarge};
  if (!base::is_valid_utf8(read.text)) return {base::err(base::path_text(path) + " is not UTF-8 text")};
  return {parse_banner_backup_lines(read.text)};
}

}  // namespace

// An old value of 1 gives "name<tab>1"; a value that was absent is written as "none", so that the
// restore can tell it from 0.
std::string format_banner_backup_line(const BannerBackupEntry& entry) {
  return entry.app_id + "\t" + (entry.old_value ? std::to_string(*entry.old_value) : std::string("none")) + "\n";
}

// Lines without a tab are skipped, and the last line may lack its line feed. A value that is not a
// number reads as absent, just like "none".
std::vector<BannerBackupEntry> parse_banner_backup_lines(std::string_view text) {
  std::vector<BannerBackupEntry> out;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string_view::npos) continue;
    out.push_back({std::string(line.substr(0, tab)), parse_old_value(line.substr(tab + 1))});
  }
  return out;
}

std::optional<fs::path> banner_backup_path(platform::Files& files) {
  auto dir = platform::app_data_folder(files, context::kIdentifier);
  if (!dir) return std::nullopt;
  return *dir / "notif_banner_backup.txt";
}

bool banner_backup_exists(platform::Files& files) {
  // Without a folder, or when the file cannot be examined, the answer is false.
  const auto path = banner_backup_path(files);
  std::error_code ec;
  return path && fs::exists(*path, ec);
}

base::Result<std::vector<BannerBackupEntry>> read_banner_backup(const fs::path& path) {
  return read_backup(path).entries;
}

void silence_notif_banners(platform::Platform& platform) {
  const auto path = banner_backup_path(platform.files());
  if (!path) return;
  auto read = read_backup(*path);
  // Nothing is changed without a readable record, since writing a new one would lose the old
  // values it holds.
  if (!read.entries) {
    // A damaged one is left for the restore to keep aside.
    if (read.kept_aside) std::cerr << "Notification banners left as they are: " << read.entries.error() << "\n";
    return;
  }
  auto entries = std::move(*read.entries);
  auto& reg = platform.registry();
  const auto names = reg.enum_keys(Hive::kCurrentUser, kNotifSettingsKey);
  bool folder_made = false;
  for (const auto& name : names) {
    if (is_notif_skipped(name)) continue;
    bool listed = false;
    // An application already on record keeps its first old value and gets no second line.
    for (const auto& e : entries) listed = listed || e.app_id == name;
    if (listed || !reg.key_exists(Hive::kCurrentUser, app_key(name))) continue;
    const auto old = read_show_banner(reg, name);
    // Banners that are off already are not recorded, so the restore will not turn them on. An
    // absent value is not equal to 0 and goes on.
    if (old == 0u) continue;
    BannerBackupEntry entry{name, old};
    if (!recordable(entry)) continue;
    // Added before the file is written, and taken out again when the file or the registry cannot
    // be written.
    entries.push_back(std::move(entry));
    const std::string text = format_backup(entries);
    // Never a backup that the next read would refuse: the applications past it stay as they are.
    if (text.size() > kMaxBannerBackupBytes) {
      // Only this application is passed over; a later one with a shorter name may still fit.
      entries.pop_back();
      continue;
    }
    // Made only once there is an entry to write, so a run that changes nothing creates no folder.
    if (!folder_made) {
      std::error_code ec;
      fs::create_directories(path->parent_path(), ec);
      folder_made = true;
    }
    // On record before the registry changes.
    if (!base::write_file_atomic(*path, text) ||
        !reg.set_value(Hive::kCurrentUser, app_key(name), kShowBanner, platform::RegValue::dword(0)))
      entries.pop_back();
  }
}

void restore_notif_banners(platform::Platform& platform) {
  const auto path = banner_backup_path(platform.files());
  if (!path) return;
  auto read = read_backup(*path);
  if (!read.entries) {
    // Moved away unless the reader has done so, so that the next silencing starts from an empty
    // record.
    if (!read.kept_aside) (void)base::keep_aside(*path);
    std::cerr << "Notification banners not restored, their backup is kept aside: " << read.entries.error() << "\n";
    return;
  }
  auto& reg = platform.registry();
  std::vector<BannerBackupEntry> kept;
  for (const auto& e : *read.entries) {
    // The application's settings are gone, so its entry is dropped and the key is not made anew.
    if (!reg.key_exists(Hive::kCurrentUser, app_key(e.app_id))) continue;
    // A value other than 0 was set after the silencing; that later choice stands and the entry is
    // dropped.
    if (read_show_banner(reg, e.app_id) != 0u) continue;
    const std::string key = app_key(e.app_id);
    // A value that was absent before is deleted again instead of being set to some default.
    const auto put_back = e.old_value
                              ? reg.set_value(Hive::kCurrentUser, key, kShowBanner, platform::RegValue::dword(*e.old_value))
                              : reg.delete_value(Hive::kCurrentUser, key, kShowBanner);
    // What could not be put back stays on record for the next restore.
    if (!put_back) kept.push_back(e);
  }
  std::error_code ec;
  // With nothing left to restore the file goes away, which also makes banner_backup_exists answer
  // false.
  if (kept.empty())
    fs::remove(*path, ec);
  else
    (void)base::write_file_atomic(*path, format_backup(kept));
}

}  // namespace notifmirror
