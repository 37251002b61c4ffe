/*
 * Builds the table of operations granted to pages and judges page calls against it.
 * build_page_permission_table joins each area and command into a key such as
 * "plugin:window|close", files grants from local_grant under it, then files the denials in a
 * separate map. check_call looks a call's name up in those maps through any_grant_covers, which
 * asks grant_covers about each grant found. Keys must be spelled alike on both sides, since the
 * lookup is an exact string match.
 */
#include "context/permissions.h"

namespace context {
namespace {

struct Area {
  // The text before the "|" of a key; views are enough here because they point at string literals.
  std::string_view name;
  std::vector<std::string_view> commands;
};

// Every granted operation, by area. The window area's default set lacks close, minimize,
// start_dragging and toggle_maximize; the title bar needs them, so they are granted too.
const std::vector<Area>& granted_operations() {
  // Built on the first call and shared afterwards, so the returned reference stays valid for the
  // rest of the run.
  static const std::vector<Area> areas = {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "shell_version", "supports_multiple_windows", "version"}},
      {"dialog", {"message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
        "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"activity_name",      "available_monitors", "close",
        "current_monitor",    "cursor_position",    "get_all_windows",
        "inner_position",     "inner_size",         "internal_toggle_maximize",
        "is_always_on_top",   "is_closable",        "is_decorated",
        "is_enabled",         "is_focused",         "is_fullscreen",
        "is_maximizable",     "is_maximized",       "is_minimizable",
        "is_minimized",       "is_resizable",       "is_visible",
        "minimize",           "monitor_from_point", "outer_position",
        "outer_size",         "primary_monitor",    "scale_factor",
        "scene_identifier",   "start_dragging",     "theme",
        "title",              "toggle_maximize"}},
  };
  return areas;
}

// The event area's default set grants these, but only the core sends events: an event a page
// could send would reach the other windows as the core's own.
constexpr std::string_view kDeniedOperations[] = {"plugin:event|emit", "plugin:event|emit_to"};

// Allowed both by the window area's default set and for the title bar: two identical grants.
bool granted_twice(std::string_view key) {
  // Takes the full key, prefix included, so it must be asked after the key is assembled and before
  // it is moved into the table.
  return key == "plugin:window|internal_toggle_maximize" || key == "plugin:window|is_maximized";
}

bool covers_origin(const GrantContext& context, const PageOrigin& origin) {
  // The kinds must agree first: a local grant never covers a remote page, nor a remote grant a
  // local one.
  if (context.kind != origin.kind) return false;
  if (context.kind == PageOrigin::Kind::local) return true;
  // A remote grant without a pattern covers nothing, rather than every address.
  return context.url_pattern && context.url_pattern->matches(origin.url);
}

bool any_match(const std::vector<LabelPattern>& patterns, std::string_view label) {
  for (const auto& p : patterns)
    if (p.matches(label)) return true;
  // An empty pattern list matches no label, so a grant with neither windows nor webviews covers no
  // call.
  return false;
}

bool grant_covers(const OperationGrant& grant, const CallContext& call) {
  // The origin is mandatory, but one matching label is enough: a grant that names only windows
  // still covers a call whose web view label matches nothing.
  return covers_origin(grant.context, call.origin) &&
         (any_match(grant.webviews, call.webview_label) ||
          any_match(grant.windows, call.window_label));
}

bool any_grant_covers(const GrantMap& map, const CallContext& call) {
  // The map is keyed by std::string with the default ordering, so the view is copied into a string
  // for the lookup.
  const auto it = map.find(std::string(call.name));
  if (it == map.end()) return false;
  for (const auto& grant : it->second)
    if (grant_covers(grant, call)) return true;
  return false;
}

base::Result<OperationGrant> local_grant() {
  // The default context is already the local one, and webviews stays empty, so these grants match
  // by window label alone.
  OperationGrant grant;
  for (const std::string_view label : kGrantedWindows) {
    QB_TRY(pattern, LabelPattern::compile(label));
    grant.windows.push_back(std::move(*pattern));
  }
  return grant;
}

}  // namespace

base::Result<PagePermissionTable> build_page_permission_table() {
  PagePermissionTable table;
  for (const Area& area : granted_operations()) {
    for (const std::string_view command : area.commands) {
      std::string key = "plugin:";
      key += area.name;
      key += '|';
      key += command;
      std::vector<OperationGrant> grants;
      // Two passes for "plugin:window|is_maximized", one for "plugin:app|name". The second grant
      // changes no verdict, because one covering grant already suffices.
      for (int i = granted_twice(key) ? 2 : 1; i > 0; --i) {
        QB_TRY(grant, local_grant());
        grants.push_back(std::move(*grant));
      }
      table.allowed[std::move(key)] = std::move(grants);
    }
  }
  // These keys also stand in the allowed map, from the event area above. They are refused only
  // because check_call gives a denial precedence, so both maps must be consulted.
  for (const std::string_view key : kDeniedOperations) {
    QB_TRY(grant, local_grant());
    table.denied[std::string(key)].push_back(std::move(*grant));
  }
  return table;
}

base::Status check_call(const PagePermissionTable& table, const CallContext& call) {
  const bool program_command = !call.name.starts_with("plugin:");
  // A program command from a remote page does not leave here; it goes on to the table, where the
  // builder above files only "plugin:" keys, and is refused.
  if (program_command && call.origin.kind == PageOrigin::Kind::local) return {};
  // A covering denial outweighs any number of grants: "plugin:event|emit" from a local page in
  // "main" is covered in both maps and refused.
  if (!any_grant_covers(table.denied, call) && any_grant_covers(table.allowed, call)) return {};
  return base::err("Command " + std::string(call.name) + " not allowed by ACL");
}

}  // namespace context
