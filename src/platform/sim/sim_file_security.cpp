/*
 * Keeps access records for the simulated drive in one JSON file and answers who may write or own a
 * path. Every public call takes mu_ and loads the file afresh; a change then edits the loaded map
 * and writes all of it back. Where no record fits, the answer comes from the path's place under
 * the root. Changes are also journalled under core.mu, which is taken after mu_, so code holding
 * core.mu must not call in here.
 */
#include "platform/sim/sim_file_security.h"

#include "base/file.h"
#include "base/json.h"
#include "platform/sim/core.h"
#include "platform/sim/sim_system.h"

namespace sim {
namespace fs = std::filesystem;

namespace {

// Normalising makes spellings such as "a/./b" and "a/b" share one record.
std::string key_of(const fs::path& p) { return p.lexically_normal().string(); }

}  // namespace

SimFileSecurity::SimFileSecurity(Core& core) : core_(core), file_(core.root / ".sim" / "file_security.json") {}

SimFileSecurity::Records SimFileSecurity::load() {
  Records out;
  auto text = base::read_file(file_);
  // A missing or unparsable file counts as no records, which leaves every object with its place's
  // access.
  if (!text) return out;
  auto j = base::parse_json(*text);
  if (!j || !j->is_object()) return out;
  for (const auto& [path, r] : j->items()) {
    if (!r.is_object()) continue;
    out[path] = {r.value("userOwned", false), r.value("adminOnly", false),
                 {r.value("volume", std::uint64_t{0}), r.value("index", std::uint64_t{0})}};
  }
  return out;
}

base::Status SimFileSecurity::save(const Records& records) {
  base::Json j = base::Json::object();
  for (const auto& [path, r] : records)
    j[path] = {{"userOwned", r.user_owned}, {"adminOnly", r.admin_only}, {"volume", r.id.volume}, {"index", r.id.index}};
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  // Any error from making the folder is left to show here, as this write's status is what the
  // caller gets.
  return base::write_file_atomic(file_, j.dump(2));
}

base::Status SimFileSecurity::remember(Records& records, const fs::path& path, Record record) {
  // The object must already exist, because its identity is read from disk. Callers therefore
  // create first and record afterwards.
  auto id = base::os::file_identity(path);
  if (!id) return base::err(id.error());
  record.id = *id;
  records[key_of(path)] = record;
  return save(records);
}

std::optional<SimFileSecurity::Record> SimFileSecurity::current(const Records& records, const fs::path& path) {
  const auto it = records.find(key_of(path));
  if (it == records.end()) return std::nullopt;
  const auto id = base::os::file_identity(path);
  // A path that is gone, or now holds a different object, is treated as having no record.
  if (!id || !(*id == it->second.id)) return std::nullopt;
  return it->second;
}

bool SimFileSecurity::users_can_write(const Records& records, const fs::path& path) {
  const fs::path p = path.lexically_normal();
  // Walks from the object up to the root, and the nearest record that decides wins. With "tools"
  // restricted and "tools/a.txt" owned by a user, "tools/a.txt" is writable while "tools/b.txt" is
  // not.
  for (fs::path at = p;; at = at.parent_path()) {
    if (const auto r = current(records, at)) {
      if (r->user_owned) return true;  // its owner's, or inside a folder whose access its owner sets
      if (r->admin_only) return false;
    }
    // The parent of a root is the root itself and a relative path ends up empty; without both
    // tests the loop would not end.
    if (at == at.parent_path() || at.empty()) break;
  }
  return sim_users_can_write(core_.root, p);
}

bool SimFileSecurity::users_can_write(const fs::path& path) {
  std::lock_guard l(mu_);
  // The overload taking records does not lock, so user_creates can call it while it already holds
  // mu_.
  return users_can_write(load(), path);
}

bool SimFileSecurity::owned_by_administrators(const fs::path& path) {
  std::lock_guard l(mu_);
  // Only the object's own record counts here; unlike write access, ownership is not looked up in
  // the folders above.
  if (const auto r = current(load(), path)) return !r->user_owned;
  return !sim_user_owns(core_.root, path);
}

base::Status SimFileSecurity::restrict_to_administrators(const fs::path& folder, bool elevated) {
  std::lock_guard l(mu_);
  auto records = load();
  base::Status st;
  {
    // Held just for the fail point and released before the disk work; it is taken again for the
    // journal.
    std::unique_lock cl(core_.mu);
    if (core_.fail_now("set_file_security")) st = base::err("SetNamedSecurityInfo: access denied (0x00000005)");
  }
  std::error_code ec;
  // Each check runs only while st is still good, so the first refusal is the one returned, and
  // refused attempts reach the journal too.
  if (st && !elevated) st = base::err("SetNamedSecurityInfo: the owner cannot be set without administrator rights (0x0000051B)");
  if (st && !fs::is_directory(folder, ec)) st = base::err("SetNamedSecurityInfo: " + folder.string() + " is not a folder");
  if (st) st = remember(records, folder, {.user_owned = false, .admin_only = true});
  std::unique_lock cl(core_.mu);
  core_.journal.add("set_file_security", {{"path", folder.string()},
                                          {"owner", "Administrators"},
                                          {"protectedDacl", true},
                                          {"elevated", elevated},
                                          {"ok", st.ok()}});
  return st;
}

base::Status SimFileSecurity::user_creates(const fs::path& path, const std::optional<std::string>& content) {
  std::lock_guard l(mu_);
  auto records = load();
  base::Status st;
  std::error_code ec;
  // Writing a file that is there already takes the right to change it; a new one, its folder's.
  const fs::path checked = fs::exists(path, ec) ? path : path.parent_path();
  if (!users_can_write(records, checked)) st = base::err("access denied: " + checked.string());
  if (st) {
    // The optional decides the kind: an empty string still writes a file, and only nullopt makes a
    // folder.
    if (content) st = base::write_file_atomic(path, *content);
    else if (fs::create_directory(path, ec); ec) st = base::err("cannot create " + path.string() + ": " + ec.message());
  }
  if (st) st = remember(records, path, {.user_owned = true, .admin_only = false});
  std::unique_lock cl(core_.mu);
  core_.journal.add("user_create", {{"path", path.string()}, {"folder", !content}, {"ok", st.ok()}});
  return st;
}

}  // namespace sim
