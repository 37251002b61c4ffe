/*
 * Builds the dock's whole item list and look settings, and a stamp of the inputs by which a caller
 * can tell whether a new build is needed. A build copies the settings under the AppState lock,
 * releases it, groups the open windows by application, then matches pins to those groups by
 * lowercased key. What no pin claimed follows in the run order kept by DockShared. That object
 * also receives each item's window list and holds the cached match keys.
 */
#include "dock/dock_state.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/path_text.h"
#include "base/unicode.h"
#include "dock/app_name.h"
#include "dock/app_windows.h"
#include "dock/dock_shared.h"
#include "dock/dock_window.h"
#include "state/app_state.h"
#include "state/events.h"
#include "state/lang.h"

namespace dock {
namespace fs = std::filesystem;
namespace {

constexpr state::TextTriple kStart{"Start", "Inicio", "Démarrer"};
constexpr state::TextTriple kSearch{"Search", "Buscar", "Rechercher"};
constexpr const char* kTrashKey = "shell:RecycleBinFolder";

// The four flags are pinned, fixed, running and active, so a fixed item starts as neither running
// nor active.
state::DockItem fixed_item(std::string key, std::string name, std::string kind) {
  return {std::move(key), std::move(name), std::move(kind), true, true, false, false};
}

// The running applications by lowercased key, in the order of their first windows.
struct Running {
  std::vector<std::string> keys;                    // lowercased
  std::map<std::string, std::string> spelled;       // the first window's key as listed
  std::map<std::string, std::vector<platform::Hwnd>> windows;
  std::string active;                               // the foreground window's, or empty

  bool has(const std::string& key) const { return windows.contains(key); }
};

Running running_apps(shell::Shell& shell, platform::Platform& platform) {
  const platform::Hwnd main = main_window_hwnd(shell);
  auto listed = list_app_windows(platform, *app_key_cache(shell), main ? std::optional(main) : std::nullopt);
  // This program's main window forms no group of its own; the ::quillbeam item stands for it and
  // takes its running flag from main_visible.
  std::erase_if(listed, [&](const AppWindow& w) { return w.hwnd == main; });
  const platform::Hwnd fg = platform.windows().get_foreground_window();
  Running r;
  for (const auto& w : listed) {
    std::string key = base::to_lower_full(w.key);
    // `windows` gets its entry just below, so this holds only for an application's first window,
    // which sets both its place in `keys` and its spelling.
    if (!r.has(key)) {
      r.keys.push_back(key);
      r.spelled[key] = w.key;
    }
    r.windows[key].push_back(w.hwnd);
    if (w.hwnd == fg) r.active = key;
  }
  return r;
}

// What a pin is compared with: a shortcut's program when it points at one, else the pin itself.
std::string match_key(DockShared& shared, platform::Platform& platform, const std::string& pin) {
  // The cache keeps its entries for the whole process, so a shortcut is read once and not on every
  // build.
  if (auto cached = shared.cached_match(pin)) return *cached;
  std::string key = base::to_lower_full(pin);
  if (key.ends_with(".lnk"))
    if (auto link = platform.shell_items().read_shortcut(base::to_path(pin)); link && !link->target.empty()) {
      std::string target = base::to_lower_full(base::path_text(link->target));
      // A shortcut to C:\Apps\Foo.exe matches as c:\apps\foo.exe; one that leads to a document or
      // folder keeps its own lowercased path.
      if (target.ends_with(".exe")) key = std::move(target);
    }
  shared.cache_match(pin, key);
  return key;
}

std::string pin_kind(const std::string& pin) {
  if (pin == kTrashKey) return "trash";
  // A shell name is not a file path: an application of the shell's, never looked for on disk.
  if (pin.starts_with("shell:")) return "app";
  std::error_code ec;
  // A path that is missing or cannot be read gives false through the error_code overload, so its
  // pin is shown as an application.
  return fs::is_directory(base::to_path(pin), ec) ? "folder" : "app";
}

bool main_visible(shell::Shell& shell) {
  return shell.has_window("main") && shell.is_visible("main").value_or(false);
}

}  // namespace

DockStamp dock_stamp(shell::Shell& shell, platform::Platform& platform) {
  DockStamp st;
  st.desktop = platform.windows().desktop_generation();
  st.shell_windows = shell.window_changes();
  st.main_visible = main_visible(shell);
  st.lang = state::ui_lang();
  // The lock is taken last, so the platform and shell calls above run without it.
  auto data = state::app_state(shell).lock();
  const state::Config& config = data->config;
  st.pinned = config.dock_pinned;
  st.size = config.dock_size;
  st.magnify = config.dock_magnify;
  st.mac = config.dock_mac_icons;
  st.glass_icons = config.dock_glass_icons;
  st.autohide = config.dock_autohide;
  st.position = config.dock_position;
  st.mag_level = config.dock_mag;
  st.tint = config.dock_tint;
  st.tint_color = config.taskbar_color;
  return st;
}

state::DockState build_dock_state(shell::Shell& shell, platform::Platform& platform) {
  // The dock's own settings, copied under the lock: the watcher builds the state every 0.5 s.
  state::DockState s;
  std::vector<std::string> pinned;
  {
    auto data = state::app_state(shell).lock();
    const state::Config& config = data->config;
    pinned = config.dock_pinned;
    // Limits whatever the settings hold: 10 becomes 24 and 200 becomes 96. The stamp keeps the raw
    // number.
    s.size = std::clamp<std::uint32_t>(config.dock_size, 24, 96);
    s.magnify = config.dock_magnify;
    s.mac = config.dock_mac_icons;
    s.glass_icons = config.dock_glass_icons;
    s.autohide = config.dock_autohide;
    s.position = config.dock_position;
    s.mag_level = config.dock_mag;
    s.tint = config.dock_tint;
    s.tint_color = config.taskbar_color;
  }
  auto shared = dock_shared(shell);
  const Running running = running_apps(shell, platform);
  DockShared::ItemWindows item_windows;
  std::vector<std::string> used;

  s.items.push_back(fixed_item("::start", std::string(state::pick_text(kStart)), "start"));
  s.items.push_back(fixed_item("::search", std::string(state::pick_text(kSearch)), "search"));
  auto self = fixed_item("::quillbeam", "Quillbeam", "quillbeam");
  self.running = main_visible(shell);
  s.items.push_back(std::move(self));

  for (const auto& pin : pinned) {
    const std::string key = match_key(*shared, platform, pin);
    const bool on = running.has(key);
    if (on) {
      // Stored under the pin exactly as the item's key spells it, while `used` takes the
      // lowercased match key that update_run_order compares. Two pins of one program both get its
      // windows.
      item_windows[pin] = running.windows.at(key);
      used.push_back(key);
    }
    // Without the emptiness test, a pin with an empty key would count as active whenever no listed
    // window is in front.
    s.items.push_back({pin, app_display_name(shell, platform, pin), pin_kind(pin), true, false, on,
                       !running.active.empty() && running.active == key});
  }

  // The returned order holds only keys found in running.keys, so the at() lookups below cannot
  // throw.
  for (const auto& key : shared->update_run_order(running.keys, used)) {
    const std::string& orig = running.spelled.at(key);
    item_windows[orig] = running.windows.at(key);
    s.items.push_back({orig, app_display_name(shell, platform, orig), "app", false, false, true, key == running.active});
  }

  s.items.push_back(fixed_item("sep", "", "sep"));
  if (auto downloads = platform.files().known_folder(platform::KnownFolder::kDownloads); downloads && !downloads->empty()) {
    const std::string path = downloads->string();
    s.items.push_back(fixed_item(path, app_display_name(shell, platform, path), "folder"));
  }
  s.items.push_back(fixed_item(kTrashKey, app_display_name(shell, platform, kTrashKey), "trash"));
  // Replaced in one step after all items are built, so a reader gets either the previous build's
  // lists or this one's, not a mixture.
  shared->set_item_windows(std::move(item_windows));
  return s;
}

void refresh_dock(shell::Shell& shell, platform::Platform& platform) {
  if (!shell.has_window("dock")) return;
  state::emit_dock_state(shell, build_dock_state(shell, platform));
}

}  // namespace dock
