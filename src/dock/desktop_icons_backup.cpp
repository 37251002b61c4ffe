#include "dock/desktop_icons_backup.h"

#include <iostream>
#include <limits>
#include <system_error>

#include "base/file.h"
#include "base/json.h"

namespace dock {
namespace fs = std::filesystem;

std::string format_icon_backup(const std::vector<IconEntry>& entries) {
  if (entries.empty()) return "[]";
  std::string out = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    out += i ? ",\n  {\n" : "\n  {\n";
    out += "    \"lnk\": " + base::Json(e.lnk).dump() + ",\n";
    out += "    \"icon\": " + base::Json(e.icon).dump() + ",\n";
    out += "    \"index\": " + std::to_string(e.index) + "\n  }";
  }
  return out + "\n]";
}

base::Result<std::vector<IconEntry>> parse_icon_backup(std::string_view text) {
  QB_TRY(j, base::parse_json(text));
  if (!j->is_array()) return base::err(std::string("a desktop icon backup is a list"));
  std::vector<IconEntry> out;
  for (const auto& e : *j) {
    if (!e.is_object() || !e.contains("lnk") || !e.contains("icon") || !e.contains("index") || !e["lnk"].is_string() ||
        !e["icon"].is_string() || !base::is_whole_number(e["index"]))
      return base::err(std::string("a desktop icon backup entry needs `lnk`, `icon` and `index`"));
    const auto& index = e["index"];
    if (index.is_number_unsigned() ? index.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                   : (index.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                      index.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
      return base::err(std::string("an icon index is not a 32-bit number"));
    out.push_back({e["lnk"].get<std::string>(), e["icon"].get<std::string>(), static_cast<std::int32_t>(index.get<std::int64_t>())});
  }
  return out;
}

std::vector<IconEntry> read_icon_backup(const fs::path& store) {
  const fs::path path = store / kIconBackupFile;
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return {};
  auto text = base::read_file(path);
  auto entries = text ? parse_icon_backup(*text) : base::Result<std::vector<IconEntry>>(base::err(text.error()));
  if (entries) return std::move(*entries);
  std::cerr << "Desktop icon backup kept aside: " << entries.error() << "\n";
  (void)base::keep_aside(path);
  return {};
}

}  // namespace dock
