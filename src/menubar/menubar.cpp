#include "menubar/menubar.h"

#include "isla/window.h"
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
  return {};
}

void close_menubar_window(shell::Shell& shell) {
  if (shell.has_window(kLabel)) (void)shell.destroy(kLabel);
}

}  // namespace menubar
