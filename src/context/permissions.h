// Which pages may call which of the shell's own operations ("plugin:<area>|<command>"), and the
// rule by which the shell judges a page's call.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "context/label_pattern.h"

namespace context {

// Where the calling page came from: served by the shell itself, or from an outside address.
struct PageOrigin {
  enum class Kind { local, remote };
  Kind kind = Kind::local;
  std::string url;  // remote pages only

  static PageOrigin local() { return {}; }
  static PageOrigin remote(std::string address) { return {Kind::remote, std::move(address)}; }
};

// The pages a grant covers: local pages, or remote pages whose URL matches `url_pattern`.
struct GrantContext {
  PageOrigin::Kind kind = PageOrigin::Kind::local;
  std::optional<LabelPattern> url_pattern;  // remote grants only
};

struct OperationGrant {
  GrantContext context;
  std::vector<LabelPattern> windows;   // matched against the calling window's label
  std::vector<LabelPattern> webviews;  // matched against the calling web view's label
  std::optional<std::size_t> scope;    // entry of the command scopes handed to the operation
};

struct ScopeValues {
  std::vector<base::Json> allow;
  std::vector<base::Json> deny;
};

using GrantMap = std::map<std::string, std::vector<OperationGrant>>;  // keys in byte order

struct PagePermissionTable {
  GrantMap allowed;
  GrantMap denied;
  std::map<std::size_t, ScopeValues> command_scopes;
  std::vector<ScopeValues> global_scopes;
  bool program_commands_declared = false;  // the program's own commands have no keys
};

// The labels of the windows the system creates, as granted: "wall-*" for every wallpaper.
inline constexpr std::string_view kGrantedWindows[] = {
    "control", "dock", "isla", "main", "menubar", "spot", "start", "wall-*", "wedit"};

// The table of the system's pages: 99 operations granted to local pages of the nine windows,
// and the sending of events denied to them all. Fails only when a fixed pattern does not
// compile, which is a fault of the build.
base::Result<PagePermissionTable> build_page_permission_table();

struct CallContext {
  std::string_view name;  // "plugin:window|close", or a program command such as "set_wallpaper"
  std::string_view window_label;
  std::string_view webview_label;
  PageOrigin origin;
};

// Admits or refuses a page's call. A program command from a local page is admitted without
// consulting the table; everything else needs an allowed grant and no denying one. A refusal
// reads "Command <name> not allowed by ACL".
base::Status check_call(const PagePermissionTable& table, const CallContext& call);

}  // namespace context
