/*
 * Turns the page's requests into stored zones, window style changes, or a main-window or system
 * action. The zones go into the shell's one record, from which ControlOverlay takes its copy.
 */
#include "control/control_commands.h"

#include "control/control.h"
#include "desk/window_handle.h"
#include "isla/quick_actions.h"
#include "platform/platform.h"
#include "state/events.h"

namespace control {

void control_hit(shell::Shell& shell, const base::HitRect& pill, const std::optional<base::HitRect>& panel) {
  control_zones(shell)->set({pill, panel});
}

void control_focus(shell::Shell& shell, platform::Platform& platform, bool on) {
  const platform::Hwnd hwnd = desk::window_hwnd(shell, kLabel);
  if (!hwnd) return;
  auto& windows = platform.windows();
  const std::uint32_t style = windows.get_window_long(hwnd, platform::WindowLong::kExStyle);
  // Just the no-activate bit changes, so the other extended styles keep their values.
  const std::uint32_t next = on ? style & ~platform::ws_ex::kNoActivate : style | platform::ws_ex::kNoActivate;
  if (next != style) (void)windows.set_window_long(hwnd, platform::WindowLong::kExStyle, next);
  if (on) (void)shell.set_focus(kLabel);
}

base::Status control_action(shell::Shell& shell, platform::Platform& platform, std::string_view name) {
  if (name != "settings") return isla::run_quick_action(platform, name);
  // Without a main window this block is skipped, yet the event is still emitted and the answer is
  // still success.
  if (shell.has_window("main")) {
    (void)shell.unminimize("main");
    (void)shell.show("main");
    (void)shell.set_focus("main");
  }
  state::emit_to_main(shell, state::event::kGoto, "dock");
  return {};
}

}  // namespace control
