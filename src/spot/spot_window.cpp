#include "spot/spot_window.h"

#include "overlay/watcher.h"
#include "spot/spot_state.h"
#include "state/events.h"
#include "wall/desktop.h"

namespace spot {

namespace {

shell::WindowOptions window_options() {
  return shell::WindowOptions{.label = kSpotLabel,
                              .page = "spot.html",
                              .title = "Quillbeam Buscar",
                              .width = kSpotW,
                              .height = kSpotH,
                              .transparent = true,
                              .decorations = false,
                              .always_on_top = true,
                              .skip_taskbar = true,
                              .resizable = false,
                              .visible = false};
}

}  // namespace

platform::Point spot_position(const platform::DisplayMonitor& m) {
  const double x = m.rect.left + (m.rect.width() - kSpotW * m.scale) / 2;
  const double y = m.rect.top + 0.22 * m.rect.height() - 26 * m.scale;
  return {overlay::px(x), overlay::px(y)};
}

std::optional<platform::DisplayMonitor> spot_monitor(platform::Platform& platform) {
  const auto monitors = platform.monitors().enum_display_monitors();
  const platform::Point cursor = platform.input().get_cursor_pos();
  for (const auto& m : monitors)
    if (m.rect.contains(cursor)) return m;
  return wall::primary_display(platform.monitors());
}

void show_spot(shell::Shell& shell, platform::Platform& platform) {
  if (!shell.has_window(kSpotLabel) && !shell.create_window(window_options())) return;
  if (const auto monitor = spot_monitor(platform)) {
    const platform::Point at = spot_position(*monitor);
    (void)shell.set_position(kSpotLabel, at.x, at.y);
  }
  spot_state(shell)->stamp_shown();
  (void)shell.show(kSpotLabel);
  (void)shell.unminimize(kSpotLabel);
  (void)shell.set_focus(kSpotLabel);
  state::emit_open(shell, kSpotLabel, state::event::kSpotOpen);
}

void hide_spot(shell::Shell& shell) {
  if (shell.has_window(kSpotLabel)) (void)shell.hide(kSpotLabel);
}

void toggle_spot(shell::Shell& shell, platform::Platform& platform) {
  const bool visible = shell.has_window(kSpotLabel) && shell.is_visible(kSpotLabel).value_or(false);
  if (visible)
    hide_spot(shell);
  else
    show_spot(shell, platform);
}

void on_spot_window_event(shell::Shell& shell, const shell::WindowEvent& event) {
  if (event.kind != shell::WindowEvent::Kind::kFocusLost) return;
  if (spot_state(shell)->shown_within(kFocusGrace)) return;
  hide_spot(shell);
}

}  // namespace spot
