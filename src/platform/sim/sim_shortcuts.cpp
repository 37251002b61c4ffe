#include "platform/sim/sim_shortcuts.h"

#include "base/file.h"
#include "base/json.h"
#include "platform/sim/json_util.h"

namespace sim {
namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxBytes = 64 * 1024;

fs::path on_drive(const fs::path& root, const std::string& p) {
  if (p.empty()) return {};
  const fs::path path(p);
  return path.is_absolute() ? path : root / path;
}

}  // namespace

base::Result<platform::ShortcutInfo> read_shortcut_file(const fs::path& root, const fs::path& lnk) {
  QB_TRY(text, base::read_file_at_most(lnk, kMaxBytes));
  if (!*text) return base::err("shortcut " + lnk.string() + " is too large");
  auto j = base::parse_json(**text);
  if (!j || !j->is_object()) return base::err("shortcut " + lnk.string() + " cannot be read");
  QB_TRY(target, get_opt_string(*j, "target"));
  QB_TRY(arguments, get_opt_string(*j, "arguments"));
  QB_TRY(icon, get_opt_string(*j, "icon"));
  platform::ShortcutInfo info;
  info.target = on_drive(root, target->value_or(""));
  info.arguments = arguments->value_or("");
  info.icon_path = on_drive(root, icon->value_or(""));
  if (auto it = j->find("iconIndex"); it != j->end()) {
    if (!it->is_number_integer()) return base::err("shortcut " + lnk.string() + ": `iconIndex` must be an integer");
    info.icon_index = it->get<int>();
  }
  return info;
}

base::Status write_shortcut_file(const fs::path& lnk, const platform::ShortcutInfo& info) {
  const base::Json j{{"target", info.target.string()},
                     {"arguments", info.arguments},
                     {"icon", info.icon_path.string()},
                     {"iconIndex", info.icon_index}};
  std::error_code ec;
  fs::create_directories(lnk.parent_path(), ec);
  return base::write_file_atomic(lnk, j.dump());
}

}  // namespace sim
