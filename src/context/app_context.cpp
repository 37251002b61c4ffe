/*
 * Assembles the context record from constants, the embedded pages and the executable's icon.
 * build_context() depends on its order: the configuration comes first because the package name is
 * read from it, and the permission table is built before the catalogue derived from it. An icon
 * that cannot be loaded leaves its field empty, while a version, table or script that cannot be
 * had ends the build with an exception and leaves `out` partly filled.
 */
#include "context/app_context.h"

#include <algorithm>
#include <stdexcept>

#include "context_page_api_table.h"

namespace context {
namespace {

std::vector<std::string> page_api_scripts() {
  // Built on the first call and kept, so a later call reuses the pages already decompressed.
  static const PageStore scripts(page_api_table());
  std::vector<std::string> out;
  for (const char* key : {"/core.js", "/dialog.js", "/updater.js"}) {
    auto text = scripts.find_page(key);
    if (!text) throw std::runtime_error(std::string("the page API script ") + key + " is missing");
    out.push_back(std::move(*text));
  }
  return out;
}

}  // namespace

PermissionCatalogue make_permission_catalogue(const PagePermissionTable& table) {
  PermissionCatalogue cat;
  for (const auto& [key, _] : table.allowed) {
    // "plugin:<area>|<operation>"
    const auto bar = key.find('|');
    // For "plugin:window|close" the bar is at 13, so the six characters from 7 give the area
    // "window" and the rest gives "close"; a key must have this prefix and bar.
    auto& area = cat.areas[key.substr(7, bar - 7)];
    area.operations.push_back(key.substr(bar + 1));
  }
  // The window area's default set lacks the four operations the title bar is granted on top.
  static const std::vector<std::string> window_extra = {"close", "minimize", "start_dragging", "toggle_maximize"};
  for (auto& [name, area] : cat.areas)
    for (const auto& op : area.operations)
      if (name != "window" || std::find(window_extra.begin(), window_extra.end(), op) == window_extra.end())
        area.default_set.push_back("allow-" + op);
  // The updater plug-in: described, granted to no page.
  cat.areas["updater"] = {{"check", "download", "download_and_install", "install"},
                          {"allow-check", "allow-download", "allow-download-and-install", "allow-install"}};
  return cat;
}

void build_context(const EmbeddedPageTable& pages, platform::Gdi& gdi, AppContext& out) {
  out.config = make_context_config();
  out.page_store = std::make_unique<PageStore>(pages);
  out.default_window_icon = load_default_window_icon(gdi);

  const std::string version_text = kVersion;
  auto version = base::parse_semver(version_text);
  if (!version) throw std::runtime_error("the package version does not parse: " + version.error());
  out.package = PackageDetails{*out.config.product_name, *version};

  auto table = build_page_permission_table();
  if (!table) throw std::runtime_error("the page permission table does not build: " + table.error());
  // The catalogue is read from the table here, before the next line moves the table away.
  out.permissions.catalogue = make_permission_catalogue(*table);
  out.permissions.table = std::move(*table);
  out.app_icon.reset();
  out.tray_icon.reset();
  out.page_api_scripts = page_api_scripts();
}

AppContext context_thread_main(EmbeddedPageTable pages, platform::Gdi& gdi) {
  AppContext ctx;
  build_context(pages, gdi, ctx);
  return ctx;
}

}  // namespace context
