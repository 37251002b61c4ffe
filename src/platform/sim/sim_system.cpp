/*
 * Serves the registry, known folders, data protection, file rights and named mutexes of the
 * simulated computer from the state shared in Core. Registry calls hold core_.mu while they use
 * the model, and changes go through one helper that tests a fail point, applies the change and
 * journals it. Folder paths are computed from the drive's root and the scenario's user, and the
 * rights rules judge a path by its place on that drive. Protection and mutex work runs with the
 * lock released, which is taken just for fail points and the journal.
 */
#include "platform/sim/sim_system.h"

#include <sys/stat.h>

#include "base/path_text.h"
#include "platform/sim/named_mutex.h"

namespace sim {
using base::Json;
using platform::Hive;
using platform::KnownFolder;
namespace fs = std::filesystem;
using Lock = std::unique_lock<std::mutex>;

namespace {

const char* hive_name(Hive h) {
  return h == Hive::kCurrentUser ? "HKCU" : h == Hive::kLocalMachine ? "HKLM" : "HKCR";
}

}  // namespace

// ------------------------------------------------------------------------- registry

bool SimRegistry::key_exists(Hive hive, const std::string& key) {
  Lock l(core_.mu);
  return core_.registry.key_exists(hive, key);
}

base::Result<platform::RegValue> SimRegistry::get_value(Hive hive, const std::string& key, const std::string& name) {
  Lock l(core_.mu);
  return core_.registry.get_value(hive, key, name);
}

std::vector<std::string> SimRegistry::enum_keys(Hive hive, const std::string& key) {
  Lock l(core_.mu);
  return core_.registry.enum_keys(hive, key);
}

std::vector<std::pair<std::string, platform::RegValue>> SimRegistry::enum_values(Hive hive, const std::string& key) {
  Lock l(core_.mu);
  return core_.registry.enum_values(hive, key);
}

// Applies `change` and journals it under one lock, so the journal's order matches the order of the
// changes. core_.mu is a plain std::mutex, so `change` must not call back into this class: locking
// it a second time would deadlock.
template <class F>
base::Status SimRegistry::write(const char* op, Json args, F&& change) {
  Lock l(core_.mu);
  // The fail point comes first: a forced failure leaves the model untouched and writes no journal
  // entry, whereas a change the model itself refuses is journalled with "ok" false.
  if (core_.fail_now("registry_write")) return base::err("access denied");
  base::Status s = change(core_.registry);
  args["ok"] = s.ok();
  core_.journal.add(op, std::move(args));
  return s;
}

base::Status SimRegistry::set_value(Hive hive, const std::string& key, const std::string& name, const platform::RegValue& value) {
  return write("registry_set", {{"hive", hive_name(hive)}, {"key", key}, {"name", name}, {"value", reg_value_json(value)}},
               [&](RegistryModel& r) { return r.set_value(hive, key, name, value); });
}

base::Status SimRegistry::delete_value(Hive hive, const std::string& key, const std::string& name) {
  return write("registry_delete_value", {{"hive", hive_name(hive)}, {"key", key}, {"name", name}},
               [&](RegistryModel& r) { return r.delete_value(hive, key, name); });
}

base::Status SimRegistry::delete_tree(Hive hive, const std::string& key) {
  return write("registry_delete_tree", {{"hive", hive_name(hive)}, {"key", key}},
               [&](RegistryModel& r) { return r.delete_tree(hive, key); });
}

base::Status SimRegistry::create_key(Hive hive, const std::string& key) {
  return write("registry_create_key", {{"hive", hive_name(hive)}, {"key", key}},
               [&](RegistryModel& r) { return r.create_key(hive, key); });
}

// ------------------------------------------------------------------------- files

fs::path known_folder_path(const fs::path& root, const std::string& user, KnownFolder id) {
  const fs::path profile = root / "Users" / base::to_path(user);
  // Kept relative, because joining an absolute path with `/` would discard what stands before it.
  // For user ann, kPrograms becomes Users/ann/AppData/Roaming/Microsoft/Windows/Start
  // Menu/Programs under the root.
  const fs::path start_menu = fs::path("Microsoft") / "Windows" / "Start Menu" / "Programs";
  switch (id) {
    case KnownFolder::kProfile: return profile;
    case KnownFolder::kRoamingAppData: return profile / "AppData" / "Roaming";
    case KnownFolder::kLocalAppData: return profile / "AppData" / "Local";
    case KnownFolder::kDesktop: return profile / "Desktop";
    case KnownFolder::kPublicDesktop: return root / "Users" / "Public" / "Desktop";
    case KnownFolder::kDocuments: return profile / "Documents";
    case KnownFolder::kDownloads: return profile / "Downloads";
    case KnownFolder::kPictures: return profile / "Pictures";
    case KnownFolder::kMusic: return profile / "Music";
    case KnownFolder::kVideos: return profile / "Videos";
    case KnownFolder::kProgramData: return root / "ProgramData";
    case KnownFolder::kPrograms: return profile / "AppData" / "Roaming" / start_menu;
    case KnownFolder::kCommonPrograms: return root / "ProgramData" / start_menu;
    case KnownFolder::kProgramFiles: return root / "Program Files";
    case KnownFolder::kWindows: return root / "Windows";
    case KnownFolder::kSystem: return root / "Windows" / "System32";
  }
  return profile;
}

// Has to be kept in step by hand with the switch in known_folder_path: a folder added there but
// not here is missing from this list, and the compiler does not notice.
std::vector<KnownFolder> all_known_folders() {
  return {KnownFolder::kProfile,     KnownFolder::kRoamingAppData, KnownFolder::kLocalAppData, KnownFolder::kDesktop,
          KnownFolder::kPublicDesktop, KnownFolder::kDocuments,    KnownFolder::kDownloads,    KnownFolder::kPictures,
          KnownFolder::kMusic,       KnownFolder::kVideos,         KnownFolder::kProgramData,  KnownFolder::kPrograms,
          KnownFolder::kCommonPrograms, KnownFolder::kProgramFiles, KnownFolder::kWindows,     KnownFolder::kSystem};
}

SimFiles::SimFiles(Core& core, SimFileSecurity& security, bool elevated)
    : core_(core), security_(security), elevated_(elevated), protector_(core.root / ".sim" / "users", core.scenario.user) {}

// A folder that is absent or cannot be examined is an error; nothing is created here.
base::Result<fs::path> SimFiles::known_folder(KnownFolder id) {
  const fs::path p = known_folder_path(core_.root, core_.scenario.user, id);
  std::error_code ec;
  if (!fs::is_directory(p, ec)) return base::err("known folder " + p.string() + " is missing");
  return p;
}

base::Result<std::string> SimFiles::protect(const std::string& plain) {
  {
    // The inner scope releases the lock before the protector runs, so its work does not hold up
    // other users of Core.
    Lock l(core_.mu);
    if (core_.fail_now("protect")) return base::err("the data could not be protected");
  }
  return protector_.protect(plain);
}

base::Result<std::string> SimFiles::unprotect(const std::string& blob) {
  {
    Lock l(core_.mu);
    if (core_.fail_now("unprotect")) return base::err("the data could not be unprotected");
  }
  return protector_.unprotect(blob);
}

namespace {

// The path's parts below the drive's root, in lower case; none when it lies outside the drive.
std::optional<std::vector<std::string>> drive_parts(const fs::path& root, const fs::path& path) {
  // Works on the text of the paths, so symbolic links are not followed. With root /tmp/sim,
  // /tmp/sim/Users/Ann gives {"users", "ann"}, the root itself gives "." and so an empty list, and
  // /tmp/other gives "../other", which is outside.
  const fs::path rel = path.lexically_normal().lexically_relative(root.lexically_normal());
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  std::vector<std::string> parts;
  for (const auto& p : rel)
    if (p != ".") parts.push_back(ascii_lower(p.string()));
  return parts;
}

}  // namespace

bool sim_users_can_write(const fs::path& root, const fs::path& path) {
  const fs::path p = path.lexically_normal();
  if (const auto parts = drive_parts(root, p)) {
    if (parts->empty()) return false;  // the drive's root
    const std::string& top = (*parts)[0];
    if (top == "windows" || top == "program files" || top == "program files (x86)") return false;
    if (top == "programdata") {
      if (parts->size() == 1) return true;
      if ((*parts)[1] == "microsoft") return false;
      std::error_code ec;
      // Below ProgramData an existing folder is writable, since new files may be made in it; a
      // file, or a path that does not exist, is not.
      return fs::is_directory(p, ec);
    }
    return !(parts->size() >= 3 && top == "users" && (*parts)[1] == "public" && (*parts)[2] == "desktop");
  }
  struct stat st {};
  // A host path that cannot be examined counts as writable. Otherwise a root-owned entry with mode
  // 0755 gives false and one with mode 0775 gives true.
  if (::stat(p.c_str(), &st) != 0) return true;
  return st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool sim_user_owns(const fs::path& root, const fs::path& path) {
  // Users/ann and what lies below it are the user's; Users itself has one part and fails the size
  // test, and Users/Public is excluded by name.
  if (const auto parts = drive_parts(root, path))
    return parts->size() >= 2 && (*parts)[0] == "users" && (*parts)[1] != "public";
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 || st.st_uid != 0;
}

base::Result<bool> SimFiles::users_can_write(const fs::path& path) {
  std::error_code ec;
  // A missing path is an error rather than a yes or no, so existence is settled before the
  // security model is asked.
  if (!fs::exists(path, ec)) return base::err("the rights of " + path.string() + " cannot be read: it does not exist");
  return security_.users_can_write(path);
}

base::Status SimFiles::restrict_to_administrators(const fs::path& folder) {
  return security_.restrict_to_administrators(folder, elevated_);
}

base::Result<bool> SimFiles::owned_by_administrators(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return base::err("the owner of " + path.string() + " cannot be read: it does not exist");
  return security_.owned_by_administrators(path);
}

std::string SimFiles::ui_language() { return core_.scenario.language; }
std::string SimFiles::user_name() { return core_.scenario.user; }

std::optional<std::string> SimFiles::environment_variable(const std::string& name) {
  // The path is computed without looking at the disk, so unlike known_folder it is also returned
  // when the profile folder does not exist.
  if (name == "USERPROFILE") return known_folder_path(core_.root, core_.scenario.user, KnownFolder::kProfile).string();
  return std::nullopt;
}

// ------------------------------------------------------------------------- sync

platform::MutexResult SimSync::create_mutex(const std::string& name) {
  {
    Lock l(core_.mu);
    // A forced failure returns a default result and leaves no journal entry.
    if (core_.fail_now("create_mutex")) return {};
  }
  auto r = create_named_mutex(core_.root / ".sim" / "mutex", name);
  // The lock is taken again just for the journal. "created" records that a handle came back;
  // whether the name was already in use is told by "alreadyExists".
  Lock l(core_.mu);
  core_.journal.add("create_mutex", {{"name", name}, {"created", r.handle != nullptr}, {"alreadyExists", r.already_exists}});
  return r;
}

}  // namespace sim
