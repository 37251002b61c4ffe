#include "dock/desktop_icons.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <system_error>
#include <vector>

#include "base/file.h"
#include "base/path_text.h"
#include "base/unicode.h"
#include "dock/desktop_icon_file.h"
#include "dock/desktop_icons_backup.h"
#include "dock/icon_tile.h"
#include "dock/shell_icons.h"
#include "platform/platform.h"
#include "state/lang.h"

namespace dock {
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kTileSize = 256;

bool is_lnk(const fs::path& p) {
  const std::string ext = base::path_text(p.extension());
  return ext.size() == 4 && ext[0] == '.' && std::tolower(static_cast<unsigned char>(ext[1])) == 'l' &&
         std::tolower(static_cast<unsigned char>(ext[2])) == 'n' && std::tolower(static_cast<unsigned char>(ext[3])) == 'k';
}

std::string error_text(const std::string& what, const fs::path& p, const std::error_code& ec) {
  return what + " " + base::path_text(p) + ": " + ec.message();
}

// The desktop's shortcuts, in name order.
base::Result<std::vector<fs::path>> list_shortcuts(const fs::path& desktop) {
  std::error_code ec;
  fs::directory_iterator it(desktop, ec);
  if (ec) return base::err(error_text("cannot list", desktop, ec));
  std::vector<fs::path> out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;  // an entry that cannot be read ends nothing but itself
    if (is_lnk(it->path())) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The names the icon folder already holds, so no new icon replaces one in use.
std::set<std::string> taken_names(const fs::path& icons) {
  std::set<std::string> taken;
  std::error_code ec;
  for (fs::directory_iterator it(icons, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    taken.insert(icon_name_key(base::utf8_lossy(base::path_text(it->path().filename()))));
  return taken;
}

// The folders of the tiles this program makes, for either desktop.
std::vector<fs::path> own_icon_folders(platform::Platform& platform, const fs::path& store) {
  std::vector<fs::path> out{(store / kMacIconsFolder).lexically_normal()};
  if (auto shared = program_data_dir(platform.files())) out.push_back((*shared / kMacIconsFolder).lexically_normal());
  return out;
}

bool is_own_icon(const std::vector<fs::path>& own_folders, const std::string& location) {
  if (location.empty()) return false;
  const fs::path folder = base::to_path(location).lexically_normal().parent_path();
  return std::find(own_folders.begin(), own_folders.end(), folder) != own_folders.end();
}

struct Restyle {
  platform::Platform& platform;
  fs::path store;
  fs::path icons;
  std::vector<IconEntry> entries;
  std::set<std::string> taken;
  std::vector<fs::path> own_folders;
  int count = 0;
};

// Whether `lnk` names a shortcut lying in the desktop folder itself.
bool on_desktop(const fs::path& desktop, const std::string& lnk) {
  const fs::path p = base::to_path(lnk);
  return is_lnk(p) && p.lexically_normal() == (desktop / p.filename()).lexically_normal();
}

// Nothing when the shortcut is skipped; an error ends the whole pass.
base::Status restyle_one(Restyle& r, const fs::path& lnk_path) {
  const std::string lnk = base::utf8_lossy(base::path_text(lnk_path));
  if (std::any_of(r.entries.begin(), r.entries.end(), [&](const IconEntry& e) { return e.lnk == lnk; })) return {};
  auto picture = shell_item_icon(r.platform, lnk);
  if (!picture) return {};
  auto link = r.platform.shell_items().load_shell_link(lnk_path, /*writable=*/true);
  if (!link) return {};
  IconEntry entry{lnk, "", 0};
  const auto old = link->icon_location();
  if (old && !is_own_icon(r.own_folders, old->path)) {
    entry = {lnk, base::utf8_lossy(old->path), old->index};
  } else if (old) {
    // One of our tiles whose record was lost: what the shortcut had before is unknown, so it is
    // recorded with its program's icon. While its tile is there it keeps it as it is.
    std::error_code ec;
    if (fs::is_regular_file(base::to_path(old->path), ec)) {
      r.entries.push_back(entry);
      return {};
    }
  }
  const Rgba tile = render_mac_icon(*picture, kTileSize);
  const fs::path icon = r.icons / base::to_path(unique_icon_file_name(icon_name_stem(base::path_text(lnk_path.filename())), r.taken));
  QB_TRY(bytes, tile_icon_file(tile));
  QB_TRY_OK(base::write_file_atomic(icon, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
  // The old icon is on record before the shortcut changes.
  r.entries.push_back(entry);
  const auto unused = [&] {
    r.entries.pop_back();
    r.taken.erase(icon_name_key(base::utf8_lossy(base::path_text(icon.filename()))));
    std::error_code ec;
    fs::remove(icon, ec);
  };
  if (auto st = write_icon_backup(r.store, r.entries); !st) {
    unused();
    return st;
  }
  if (!link->set_icon_location(base::path_text(icon), 0) || !link->save()) {
    unused();
    return {};
  }
  ++r.count;
  return {};
}

base::Result<int> restyle(platform::Platform& platform, const fs::path& desktop, const fs::path& store) {
  QB_TRY(recorded, read_icon_backup(store));
  Restyle r{platform, store, store / kMacIconsFolder, std::move(*recorded), {}, own_icon_folders(platform, store), 0};
  std::error_code ec;
  fs::create_directories(r.icons, ec);
  if (ec) return base::err(error_text("cannot create", r.icons, ec));
  QB_TRY(shortcuts, list_shortcuts(desktop));
  r.taken = taken_names(r.icons);
  for (const auto& lnk : *shortcuts) QB_TRY_OK(restyle_one(r, lnk));
  QB_TRY_OK(write_icon_backup(store, r.entries));
  return r.count;
}

// Whether the entry's shortcut has its old icon back; a shortcut that no longer exists counts
// as done, since there is nothing left to restore.
bool restore_one(platform::Platform& platform, const IconEntry& e, int& count) {
  const fs::path lnk = base::to_path(e.lnk);
  auto link = platform.shell_items().load_shell_link(lnk, /*writable=*/true);
  if (!link) {
    std::error_code ec;
    return fs::symlink_status(lnk, ec).type() == fs::file_type::not_found;
  }
  if (!link->set_icon_location(e.icon, e.index) || !link->save()) return false;
  ++count;
  return true;
}

base::Result<int> restore(platform::Platform& platform, const fs::path& desktop, const fs::path& store) {
  QB_TRY(recorded, read_icon_backup(store));
  int count = 0;
  std::vector<IconEntry> kept;
  for (const auto& e : *recorded) {
    // A record naming anything but a shortcut of this desktop is dropped unused.
    if (!on_desktop(desktop, e.lnk)) continue;
    if (!restore_one(platform, e, count)) kept.push_back(e);
  }
  std::error_code ec;
  if (kept.empty()) {
    fs::remove(store / kIconBackupFile, ec);
    fs::remove_all(store / kMacIconsFolder, ec);
  } else {
    // The shortcuts not put back keep their record and the icon files they point at.
    (void)write_icon_backup(store, kept);
  }
  return count;
}

// Owned by administrators and closed to standard users, as this program leaves the public store.
bool closed_to_users(platform::Files& files, const fs::path& p) {
  const auto admins = files.owned_by_administrators(p);
  const auto open = files.users_can_write(p);
  return admins && *admins && open && !*open;
}

base::Error foreign_error(const fs::path& p) {
  return base::err(state::pick_text(
      {"{path} was made, or can be changed, by a user without administrator rights, so it is not used: the public "
       "desktop shortcuts stay as they were",
       "{path} lo hizo, o puede cambiarlo, un usuario sin permiso de administrador, así que no se usa: los accesos del "
       "escritorio público se quedan como estaban",
       "{path} a été créé, ou peut être modifié, par un utilisateur sans droits d'administrateur, il n'est donc pas "
       "utilisé : les raccourcis du bureau public restent tels quels"},
      {{"path", base::path_text(p)}}));
}

// Fails, naming it, on the first thing in the store that a standard user made, or a file such a
// user may change; a link counts among them, as the run would follow it out of the store. A
// folder users may add to is no reason by itself: what they added is looked at in turn.
base::Status refuse_foreign(platform::Files& files, const fs::path& store) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(store, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    const auto admins = files.owned_by_administrators(p);
    const bool ours = !it->is_symlink(ec) && admins && *admins && (it->is_directory(ec) || closed_to_users(files, p));
    if (!ours) return foreign_error(p);
  }
  if (ec) return foreign_error(store);  // a store that cannot be looked through is not trusted
  return {};
}

// The public store, made or taken over so that only administrators may change it. A standard
// user may make folders in ProgramData, so until its access is set, a user could have put a
// backup there naming shortcuts and icons of their choice: whatever it holds must be the
// administrators' and closed to users, or nothing of it is used.
base::Status secure_public_store(platform::Files& files, const fs::path& store) {
  std::error_code ec;
  if (fs::is_symlink(store, ec)) return foreign_error(store);
  const bool existed = fs::exists(store, ec);
  if (!existed) {
    fs::create_directories(store, ec);
    if (ec) return base::err(error_text("cannot create", store, ec));
  }
  if (!existed || !closed_to_users(files, store)) {
    // What an open folder let in, while it still shows the access it gave.
    if (existed) QB_TRY_OK(refuse_foreign(files, store));
    QB_TRY_OK(files.restrict_to_administrators(store));
  }
  // And what came in before the access was set.
  return refuse_foreign(files, store);
}

}  // namespace

base::Result<fs::path> program_data_dir(platform::Files& files) {
  QB_TRY(data, files.known_folder(platform::KnownFolder::kProgramData));
  return *data / "Quillbeam";
}

base::Result<int> set_desktop_mac_icons(platform::Platform& platform, const fs::path& desktop, const fs::path& store,
                                        bool on) {
  QB_TRY(count, on ? restyle(platform, desktop, store) : restore(platform, desktop, store));
  platform.shell_items().notify_icons_changed();
  return *count;
}

base::Result<int> user_desktop_mac_icons(platform::Platform& platform, const fs::path& app_dir, bool on) {
  auto desktop = platform.files().known_folder(platform::KnownFolder::kDesktop);
  if (!desktop) return state::text_error({"Can't find your desktop", "No encuentro tu escritorio", "Bureau introuvable"});
  return set_desktop_mac_icons(platform, *desktop, app_dir, on);
}

base::Status own_folder_protected(platform::Platform& platform) {
  auto& processes = platform.processes();
  const auto exe = processes.image_path(processes.current_pid());
  if (!exe) return base::err(std::string("the path of this program cannot be read"));
  auto open = platform.files().users_can_write(exe->parent_path());
  if (open && !*open) return {};
  return state::text_error(
      {"Quillbeam is in a folder that any user can change, so it does not ask for administrator rights: the public "
       "desktop shortcuts stay as they were",
       "Quillbeam está en una carpeta que cualquier usuario puede cambiar, así que no pide permiso de administrador: "
       "los accesos del escritorio público se quedan como estaban",
       "Quillbeam se trouve dans un dossier que tout utilisateur peut modifier, il ne demande donc pas l'autorisation "
       "administrateur : les raccourcis du bureau public restent tels quels"});
}

base::Result<int> set_public_desktop_mac_icons(platform::Platform& platform, bool on) {
  QB_TRY_OK(own_folder_protected(platform));
  auto desktop = platform.files().known_folder(platform::KnownFolder::kPublicDesktop);
  if (!desktop) return state::text_error({"No public desktop", "Sin escritorio público", "Pas de bureau public"});
  QB_TRY(store, program_data_dir(platform.files()));
  QB_TRY_OK(secure_public_store(platform.files(), *store));
  return set_desktop_mac_icons(platform, *desktop, *store, on);
}

}  // namespace dock
