/*
 * Copies what the shell needs out of a context record, field by field, and then moves the record
 * itself into the setup, so both the copies and their source stay at hand.
 */
#include "shell/context_setup.h"

namespace shell {

WindowOptions window_options(const context::WindowDecl& d) {
  WindowOptions o;
  o.label = d.label;
  o.page = d.page;
  o.title = d.title;
  o.width = d.width;
  o.height = d.height;
  o.min_width = d.min_width;
  o.min_height = d.min_height;
  o.x = d.x;
  o.y = d.y;
  o.center = d.center;
  o.transparent = d.transparent;
  o.decorations = d.decorations;
  o.always_on_top = d.always_on_top;
  o.skip_taskbar = d.skip_taskbar;
  o.shadow = d.shadow;
  o.resizable = d.resizable;
  o.maximizable = d.maximizable;
  o.minimizable = d.minimizable;
  o.closable = d.closable;
  o.visible = d.visible;
  o.focused = d.focus;
  o.focusable = d.focusable;
  return o;
}

ShellSetup setup_from_context(context::AppContext ctx, std::vector<std::string> plugins) {
  ShellSetup s;
  s.identifier = ctx.config.identifier;
  s.product_name = ctx.config.product_name.value_or("");
  s.version = ctx.package.version.to_string();
  // A window with create_at_start false is left out of declared_windows and remains only in the
  // kept record.
  for (const auto& w : ctx.config.windows)
    if (w.create_at_start) s.declared_windows.push_back(window_options(w));
  s.permissions = std::make_shared<context::PagePermissionTable>(ctx.permissions.table);
  s.icon = ctx.default_window_icon;
  if (ctx.config.with_global_page_api && ctx.page_api_scripts) s.page_api_scripts = *ctx.page_api_scripts;
  s.plugins = std::move(plugins);
  // This move comes last because the lines above still read ctx; moved earlier, it would leave
  // them an emptied record.
  s.context = std::make_shared<const context::AppContext>(std::move(ctx));
  return s;
}

}  // namespace shell
