/*
 * Builds the compiled-in configuration as a fresh value on each call: make_context_config() starts
 * from the defaults in the header, writes the identity constants over them and takes the window
 * and the updater's settings from two helpers.
 */
#include "context/context_config.h"

#include "context/deployment.h"

namespace context {
namespace {

WindowDecl main_window() {
  // Fields not assigned below keep their WindowDecl defaults, so the window stays resizable and
  // has a minimum size but no maximum.
  WindowDecl w;
  w.label = "main";
  w.page = "index.html";
  w.title = kProductName;
  w.width = 1200;
  w.height = 780;
  w.min_width = 900;
  w.min_height = 600;
  w.center = true;
  w.decorations = false;  // the page draws its own title bar
  return w;
}

base::Json updater_settings() {
  // Members in key order.
  base::Json u = base::Json::object();
  u["endpoints"] = base::Json::array({kUpdateEndpoint});
  u["pubkey"] = kUpdatePublicKey;
  u["windows"] = base::Json{{"installMode", "passive"}};
  return u;
}

}  // namespace

ContextConfig make_context_config() {
  ContextConfig c;
  c.product_name = kProductName;
  c.main_binary_name = kExecutableName;
  c.version = kVersion;
  c.identifier = kIdentifier;
  c.windows.push_back(main_window());
  c.security.asset_scope.allow = {"$APPDATA/**"};
  c.package.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                     "icons/icon.ico"};
  c.plugins["updater"] = updater_settings();
  return c;
}

}  // namespace context
