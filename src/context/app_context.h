// The context record: the one value the application shell is built from. build_context() makes
// it from compiled-in constants, the page store record start-up hands over and the executable's
// icon; the shell owns it from then on and nothing changes it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "base/semver.h"
#include "context/context_config.h"
#include "context/default_icon.h"
#include "context/page_store.h"
#include "context/permissions.h"

namespace platform {
class Gdi;
}

namespace context {

struct PackageDetails {
  std::string name;
  base::SemVer version;
  std::string_view authors = "";
  std::string_view description = "Dravo OS Quillbeam - fondos de pantalla animados, ligeros e inteligentes";
  std::string_view internal_name = "tovask";
};

// The shell's own description of the permissions of its areas and plug-ins. Carried for the
// shell; the check of page calls uses the resolved table instead.
struct AreaPermissions {
  std::vector<std::string> operations;
  std::vector<std::string> default_set;  // "allow-<operation>" names
};
struct PermissionCatalogue {
  std::map<std::string, AreaPermissions> areas;
};

// A state store of the shell: values by key behind a lock.
struct ScopeStateStore {
  std::mutex mu;
  std::unordered_map<std::string, base::Json> values;
};

struct PermissionAuthority {
  PermissionCatalogue catalogue;
  PagePermissionTable table;
  std::map<std::size_t, std::shared_ptr<ScopeStateStore>> command_scope_cache;
  std::shared_ptr<ScopeStateStore> global_scope_cache = std::make_shared<ScopeStateStore>();
};

struct AppContext {
  ContextConfig config;
  std::unique_ptr<PageStore> page_store;
  std::optional<IconImage> default_window_icon;
  PackageDetails package;
  PermissionAuthority permissions;
  std::optional<std::vector<std::uint8_t>> app_icon;
  std::optional<IconImage> tray_icon;
  // The page-API scripts: the shell's own, then the dialog and updater plug-ins'.
  std::optional<std::vector<std::string>> page_api_scripts;
};

// Fills `out` from the constants, a copy of `pages` and the icon loaded through `gdi`. A fault
// that only a broken build can cause (a version that does not parse, a pattern that does not
// compile) throws; the crash hook of the thread that builds it records it.
void build_context(const EmbeddedPageTable& pages, platform::Gdi& gdi, AppContext& out);

// The context, built by start-up before the shell exists.
AppContext context_thread_main(EmbeddedPageTable pages, platform::Gdi& gdi);

PermissionCatalogue make_permission_catalogue(const PagePermissionTable& table);

}  // namespace context
