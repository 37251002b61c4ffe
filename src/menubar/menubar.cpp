#include "menubar/menubar.h"

#include "isla/window.h"
#include "overlay/watcher.h"
#include "platform/platform.h"
#include "shell/overlay_window.h"
#include "state/lang.h"

namespace menubar {

namespace {
constexpr const char* kLabel = "menubar";

shell::WindowOptions window_options() {
  auto options = shell::parked_overlay(kLabel, "menubar.html", "Quillbeam Menu", kWindowW, kWindowH);
  options.focusable = false;
  return options;
}

}  // namespace

base::Status create_menubar_window(shell::Shell& shell, platform::Platform& platform) {
  if (shell.has_window(kLabel)) return {};
  QB_TRY_OK(shell.create_window(window_options()));
  // A window that cannot be placed stays parked, and the watcher makes it click-through.
  QB_TRY_OK(place_menubar_window(shell, platform));
  (void)shell.set_ignore_cursor_events(kLabel, true);
  return {};
}

base::Status place_menubar_window(shell::Shell& shell, platform::Platform& platform) {
  // The same text in every language.
  if (!shell.has_window(kLabel)) return base::err("apagado");
  const auto monitor = isla::primary_monitor_rect(platform.monitors());
  if (!monitor) return state::text_error(state::kNoDisplay);
  // Moved first, so that the logical size is taken at the primary monitor's scale and not at that
  // of whichever monitor lies nearest the parking place.
  QB_TRY_OK(shell.set_position(kLabel, monitor->x, monitor->y));
  QB_TRY_OK(shell.set_size(kLabel, kWindowW, kWindowH));
  // The bar's strip is kept out of the work area, so that the desktop lays its first icons and
  // maximised windows below the bar rather than under it.
  if (auto hwnd = shell.native_handle(kLabel)) {
    const int bottom = static_cast<int>(monitor->y + std::int64_t{overlay::px_round(kStripH * monitor->scale)});
    const platform::Rect strip{monitor->x, monitor->y, static_cast<int>(monitor->x + std::int64_t{monitor->width}), bottom};
    (void)platform.shell_items().reserve_top_strip(*hwnd, strip);
  }
  return {};
}

void close_menubar_window(shell::Shell& shell, platform::Platform& platform) {
  if (!shell.has_window(kLabel)) return;
  if (auto hwnd = shell.native_handle(kLabel)) platform.shell_items().release_strip(*hwnd);
  (void)shell.destroy(kLabel);
}

}  // namespace menubar
