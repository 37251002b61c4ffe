/*
 * Creates a window the first time it is wanted, then shows and hides that same window, found by
 * its label. Showing places it, stamps the time, brings it up with the focus and announces it with
 * an event; hide_on_focus_loss reads that stamp. Results of the placing, showing and hiding calls
 * are discarded, so one failed step does not hold up the next.
 */
#include "spot/on_demand_window.h"

#include "desk/sample.h"
#include "state/events.h"

namespace spot {

shell::WindowOptions on_demand_options(std::string label, std::string page, std::string title, double width,
                                       double height) {
  // The window starts invisible so that show_on_demand can place it before it appears.
  return shell::WindowOptions{.label = std::move(label),
                              .page = std::move(page),
                              .title = std::move(title),
                              .width = width,
                              .height = height,
                              .transparent = true,
                              .decorations = false,
                              .always_on_top = true,
                              .skip_taskbar = true,
                              .resizable = false,
                              .visible = false};
}

std::optional<platform::DisplayMonitor> cursor_monitor(platform::Platform& platform) {
  const auto monitors = platform.monitors().enum_display_monitors();
  const platform::Point cursor = platform.input().get_cursor_pos();
  for (const auto& m : monitors)
    if (m.rect.contains(cursor)) return m;
  // Reached when no monitor's rectangle holds the cursor or none was listed.
  return desk::primary_display(platform.monitors());
}

void show_on_demand(shell::Shell& shell, platform::Platform& platform, const OnDemandWindow& window) {
  const std::string& label = window.options.label;
  // If the window cannot be created, nothing is stamped and no event is sent.
  if (!shell.has_window(label) && !shell.create_window(window.options)) return;
  if (const auto monitor = cursor_monitor(platform)) {
    const platform::Point at = window.place(*monitor);
    (void)shell.set_position(label, at.x, at.y);
  }
  // Stamped before the window is shown and focused, so that a focus loss set off by these very
  // steps already falls within the grace time.
  window.shown.stamp();
  (void)shell.show(label);
  (void)shell.unminimize(label);
  (void)shell.set_focus(label);
  state::emit_open(shell, label, window.opened);
}

void hide_on_demand(shell::Shell& shell, std::string_view label) {
  if (shell.has_window(label)) (void)shell.hide(label);
}

void toggle_on_demand(shell::Shell& shell, platform::Platform& platform, const OnDemandWindow& window) {
  const std::string& label = window.options.label;
  // If the shell cannot tell whether the window is visible, it counts as hidden, so the toggle
  // shows it.
  if (shell.has_window(label) && shell.is_visible(label).value_or(false))
    hide_on_demand(shell, label);
  else
    show_on_demand(shell, platform, window);
}

void hide_on_focus_loss(shell::Shell& shell, std::string_view label, ShownStamp& shown, const shell::WindowEvent& event) {
  if (event.kind != shell::WindowEvent::Kind::kFocusLost) return;
  if (shown.within(kFocusGrace)) return;
  hide_on_demand(shell, label);
}

}  // namespace spot
