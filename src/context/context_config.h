// The configuration compiled into the executable: identity, the main window's declaration, page
// security, build and packaging settings and the updater's settings. Made once by
// make_context_config(); nothing changes it afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace context {

// One window declaration. Sizes and positions are logical pixels.
struct WindowDecl {
  std::string label;
  bool create_at_start = true;
  std::string page = "index.html";
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> x;
  std::optional<double> y;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool focus = true;
  bool focusable = true;
  bool visible = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool decorations = true;
  bool transparent = false;
  bool shadow = true;
  bool drag_drop = true;
  bool zoom_hotkeys = false;
  bool browser_extensions = false;
  bool use_https_scheme = false;
  bool incognito = false;
  bool autofill = true;
  bool no_redirection_bitmap = false;
};

struct AssetScope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

enum class PagePattern { kDirect, kIsolation };

struct SecurityPolicy {
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
  bool freeze_prototype = false;
  bool keep_asset_answers_out_of_policy = false;
  AssetScope asset_scope;
  bool asset_protocol = true;
  PagePattern pattern = PagePattern::kDirect;
  std::vector<std::string> capabilities;
  std::optional<std::map<std::string, std::string>> headers;
};

struct BuildSettings {
  std::string page_folder = "../ui";
  std::optional<std::string> dev_server;
};

struct MacPackage {
  std::string minimum_system_version = "10.13";
  int dmg_width = 660, dmg_height = 400;
  int app_x = 180, app_y = 170;
  int applications_x = 480, applications_y = 170;
};

struct PackageSettings {
  bool active = true;
  std::vector<std::string> icons;
  std::string webview_install = "downloadBootstrapper";
  bool webview_install_silent = true;
  bool allow_downgrades = true;
  MacPackage mac;
  std::string ios_minimum_system_version = "15.0";
  int android_min_sdk = 24;
  std::string rpm_release = "1";
  int rpm_epoch = 0;
};

struct ContextConfig {
  std::optional<std::string> schema;
  std::optional<std::string> product_name;
  std::optional<std::string> main_binary_name;
  std::optional<std::string> version;
  std::string identifier;
  std::vector<WindowDecl> windows;
  SecurityPolicy security;
  bool tray_icon_declared = false;  // the tray icon is made by set-up, not declared
  bool with_global_page_api = true;
  bool macos_private_api = false;   // read on macOS only
  BuildSettings build;
  PackageSettings package;
  std::map<std::string, base::Json> plugins;  // plug-in name -> its settings
};

// Identity, as the program's own code also spells it (window titles, mutex, log line, folders).
inline constexpr const char* kProductName = "Dravo OS Quillbeam";
inline constexpr const char* kExecutableName = "quillbeam";
inline constexpr const char* kVersion = "0.9.0";
inline constexpr const char* kIdentifier = "com.corvantix.tovask";

ContextConfig make_context_config();

}  // namespace context
