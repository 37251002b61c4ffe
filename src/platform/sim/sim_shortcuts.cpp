/*
 * Treats a shortcut as a small JSON object on disk. The free functions read it into paths resolved
 * against the sim's root, or write one out. The link object instead keeps the parsed JSON, so an
 * edit followed by a save leaves unrelated keys alone. Edits stay in memory until the save, which
 * checks rights, journals the attempt and then writes the file with core_.mu released.
 */
#include "platform/sim/sim_shortcuts.h"

#include "base/file.h"
#include "base/json.h"
#include "base/path_text.h"
#include "platform/sim/core.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_system.h"

namespace sim {
namespace fs = std::filesystem;

namespace {

// Shared by both readers: a larger file is an error in read_shortcut_file and a nullptr in
// load_shortcut_link.
constexpr std::uintmax_t kMaxBytes = 64 * 1024;

fs::path on_drive(const fs::path& root, const std::string& p) {
  // An empty path stays empty instead of becoming the root, which the emptiness tests in
  // shortcut_icon_source depend on. "Apps/a.exe" becomes Apps/a.exe below the root.
  if (p.empty()) return {};
  const fs::path path = base::to_path(p);
  return path.is_absolute() ? path : root / path;
}

}  // namespace

base::Result<platform::ShortcutInfo> read_shortcut_file(const fs::path& root, const fs::path& lnk) {
  QB_TRY(text, base::read_file_at_most(lnk, kMaxBytes));
  // A failed read has already returned; an empty optional means the file is over the limit.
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
    // Stricter than icon_location, which reads an index that is not an integer as 0.
    if (!it->is_number_integer()) return base::err("shortcut " + lnk.string() + ": `iconIndex` must be an integer");
    info.icon_index = it->get<int>();
  }
  return info;
}

// Falls back from the icon to the target itself. A shortcut that cannot be read gives nullopt,
// just like one that names neither.
std::optional<fs::path> shortcut_icon_source(const fs::path& root, const fs::path& lnk) {
  auto info = read_shortcut_file(root, lnk);
  if (!info) return std::nullopt;
  if (!info->icon_path.empty()) return info->icon_path;
  if (!info->target.empty()) return info->target;
  return std::nullopt;
}

// Paths are written as they stand in `info`. Those from read_shortcut_file were already joined to
// the root, so a relative path does not come back as relative.
std::string shortcut_file_text(const platform::ShortcutInfo& info) {
  const base::Json j{{"target", info.target.string()},
                     {"arguments", info.arguments},
                     {"icon", info.icon_path.string()},
                     {"iconIndex", info.icon_index}};
  return j.dump();
}

base::Status write_shortcut_file(const fs::path& lnk, const platform::ShortcutInfo& info) {
  std::error_code ec;
  // The error code is ignored here: if the folder cannot be made, the write below fails and
  // reports it.
  fs::create_directories(lnk.parent_path(), ec);
  return base::write_file_atomic(lnk, shortcut_file_text(info));
}

namespace {

class SimShellLink final : public platform::ShellLink {
 public:
  SimShellLink(Core& core, fs::path lnk, base::Json content, bool writable, bool elevated)
      : core_(core), lnk_(std::move(lnk)), content_(std::move(content)), writable_(writable), elevated_(elevated) {}

  // The location as the shortcut holds it, as GetIconLocation gives it: a relative path stays
  // relative, so writing it back leaves the file as it was.
  base::Result<IconLocation> icon_location() override {
    QB_TRY(icon, get_opt_string(content_, "icon"));
    IconLocation out{icon->value_or(""), 0};
    if (auto it = content_.find("iconIndex"); it != content_.end() && it->is_number_integer()) out.index = it->get<int>();
    return out;
  }

  base::Status set_icon_location(const std::string& path, int index) override {
    content_["icon"] = path;
    content_["iconIndex"] = index;
    return {};
  }

  base::Status save() override {
    // An elevated link skips the folder check.
    const bool allowed = elevated_ || sim_users_can_write(core_.root, lnk_.parent_path());
    {
      std::unique_lock l(core_.mu);
      const bool failed = core_.fail_now("save_shortcut");
      // Refused saves are journalled too. "ok" is settled before the file is written, so it covers
      // the rights and the failure point, not the write.
      core_.journal.add("save_shortcut", {{"path", lnk_.string()}, {"elevated", elevated_}, {"ok", writable_ && allowed && !failed}});
      if (!writable_) return base::err("Access is denied: the shortcut was opened for reading. (0x80070005)");
      if (!allowed || failed) return base::err("Access is denied. (0x80070005)");
    }
    // Listeners are notified only after the write has succeeded.
    QB_TRY_OK(base::write_file_atomic(lnk_, content_.dump()));
    core_.notifier.notify();
    return {};
  }

 private:
  Core& core_;
  fs::path lnk_;
  base::Json content_;
  bool writable_;
  bool elevated_;
};

}  // namespace

// Gives nullptr for a file that is unreadable, too large or not a JSON object. The link keeps a
// reference to `core`, which must outlive it.
std::unique_ptr<platform::ShellLink> load_shortcut_link(Core& core, const fs::path& lnk, bool writable, bool elevated) {
  auto text = base::read_file_at_most(lnk, kMaxBytes);
  if (!text || !*text) return nullptr;
  auto j = base::parse_json(**text);
  if (!j || !j->is_object()) return nullptr;
  return std::make_unique<SimShellLink>(core, lnk, std::move(*j), writable, elevated);
}

}  // namespace sim
