#include "control/control.h"

#include "isla/window.h"
#include "platform/platform.h"
#include "shell/overlay_window.h"
#include "state/lang.h"

namespace control {

namespace {
constexpr state::TextTriple kOff{"apagado", "apagado", "apagado"};

shell::WindowOptions window_options() {
  auto options = shell::parked_overlay(kLabel, "control.html", "Quillbeam Centro de control", kWindowW, kWindowH);
  options.focusable = false;
  return options;
}

}  // namespace

std::optional<Monitor> primary_monitor(platform::Platform& platform) {
  return primary_monitor(platform.monitors().enum_display_monitors());
}

std::optional<Monitor> primary_monitor(std::span<const platform::DisplayMonitor> monitors) {
  const auto m = isla::primary_monitor_rect(monitors);
  if (!m) return std::nullopt;
  return Monitor{m->x, m->y, m->width, m->height, m->scale};
}

std::optional<ControlOrigin> control_window_origin(platform::Platform& platform) {
  const auto m = primary_monitor(platform);
  if (!m) return std::nullopt;
  return control_origin(*m);
}

base::Status create_control_window(shell::Shell& shell, platform::Platform& platform) {
  if (shell.has_window(kLabel)) return {};
  QB_TRY_OK(shell.create_window(window_options()));
  // A window left unplaced is not made click-through yet; the watcher's first tick does it.
  QB_TRY_OK(place_control_window(shell, platform));
  (void)shell.set_ignore_cursor_events(kLabel, true);
  return {};
}

base::Status place_control_window(shell::Shell& shell, platform::Platform& platform) {
  if (!shell.has_window(kLabel)) return state::text_error(kOff);
  const auto origin = control_window_origin(platform);
  if (!origin) return state::text_error(state::kNoDisplay);
  // Moved first, so that the logical size is taken at the primary monitor's scale and not at
  // that of whichever monitor lies nearest the parking place.
  QB_TRY_OK(shell.set_position(kLabel, origin->x, origin->y));
  return shell.set_size(kLabel, kWindowW, kWindowH);
}

void close_control_window(shell::Shell& shell) {
  if (shell.has_window(kLabel)) (void)shell.destroy(kLabel);
}

}  // namespace control
