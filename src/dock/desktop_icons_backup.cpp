/*
 * Turns the list of changed shortcuts into JSON text and back, and keeps it in one file of a store
 * folder. Reading runs from a presence check through a size-limited read to a strict parse;
 * writing runs from formatting through a size check to an atomic replace. Nothing is remembered
 * between calls, so a caller that changes the list has to write the whole of it back.
 */
#include "dock/desktop_icons_backup.h"

#include <iostream>
#include <limits>
#include <system_error>

#include "base/file.h"
#include "base/json.h"
#include "base/path_text.h"
#include "state/lang.h"

namespace dock {
namespace fs = std::filesystem;

// Laid out by hand to fix the member order and the indentation. Only the strings go through
// base::Json, whose dump quotes and escapes them, as the backslashes of a Windows path need.
std::string format_icon_backup(const std::vector<IconEntry>& entries) {
  if (entries.empty()) return "[]";
  std::string out = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    // The comma comes before every entry but the first, so the list never ends in a trailing comma
    // that JSON does not allow.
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
    // One bad entry fails the whole text, so a caller never gets a list with some of its shortcuts
    // silently dropped.
    if (!e.is_object() || !e.contains("lnk") || !e.contains("icon") || !e.contains("index") || !e["lnk"].is_string() ||
        !e["icon"].is_string() || !base::is_whole_number(e["index"]))
      return base::err(std::string("a desktop icon backup entry needs `lnk`, `icon` and `index`"));
    const auto& index = e["index"];
    // A JSON integer may be held as signed or unsigned, and each form is compared in its own type
    // before it is narrowed: 2147483647 passes, 2147483648 and -2147483649 are refused. Reading
    // 18446744073709551615 as signed first would turn it into -1 and let it through.
    if (index.is_number_unsigned() ? index.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                   : (index.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                      index.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
      return base::err(std::string("an icon index is not a 32-bit number"));
    out.push_back({e["lnk"].get<std::string>(), e["icon"].get<std::string>(), static_cast<std::int32_t>(index.get<std::int64_t>())});
  }
  return out;
}

base::Result<std::vector<IconEntry>> read_icon_backup(const fs::path& store) {
  const fs::path path = store / kIconBackupFile;
  std::error_code ec;
  // Looks at the link itself and not at its target, so a dangling link does not count as a missing
  // backup.
  if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return std::vector<IconEntry>{};
  auto text = base::read_file_at_most(path, kMaxIconBackupBytes);
  // The result has two layers: an error is a failed read, an empty value inside a good result is a
  // file over the limit. A failed read goes on below and is handled like text that does not parse.
  if (text && !*text)
    return base::err(state::pick_text({"The desktop icon backup {file} is larger than 16 MiB: it is left as it is and "
                                       "the shortcuts stay as they were",
                                       "La copia de los iconos del escritorio {file} pasa de 16 MiB: se deja tal cual y "
                                       "los accesos se quedan como estaban",
                                       "La sauvegarde des icônes du bureau {file} dépasse 16 Mio : elle reste telle quelle "
                                       "et les raccourcis restent tels quels"},
                                      {{"file", base::path_text(path)}}));
  auto entries = text ? parse_icon_backup(**text) : base::Result<std::vector<IconEntry>>(base::err(text.error()));
  if (entries) return std::move(*entries);
  std::cerr << "Desktop icon backup kept aside: " << entries.error() << "\n";
  (void)base::keep_aside(path);
  return std::vector<IconEntry>{};
}

base::Status write_icon_backup(const fs::path& store, const std::vector<IconEntry>& entries) {
  const std::string text = format_icon_backup(entries);
  // Never a backup that the next read would refuse.
  if (text.size() > kMaxIconBackupBytes)
    return state::text_error({"The desktop icon backup would pass 16 MiB: the other shortcuts stay as they were",
                              "La copia de los iconos del escritorio pasaría de 16 MiB: los demás accesos se quedan "
                              "como estaban",
                              "La sauvegarde des icônes du bureau dépasserait 16 Mio : les autres raccourcis restent "
                              "tels quels"});
  return base::write_file_atomic(store / kIconBackupFile, text);
}

}  // namespace dock
