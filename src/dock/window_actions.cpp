/*
 * Acts on windows and processes of other applications through the platform layer. Window requests
 * go straight to a handle, and closing only posts a message, so the application may still ask or
 * decline. Forced ending goes from handle to process id, then through one guard that turns away
 * protected processes before taskkill starts. The last two functions serve windows of this
 * program, found by label, and read the extended style afresh at each call.
 */
#include "dock/window_actions.h"

#include <string>

#include "desk/window_handle.h"
#include "dock/app_windows.h"
#include "state/lang.h"

namespace dock {
namespace {

using platform::InputEvent;

constexpr state::TextTriple kRefused = {
    "Windows didn't let it close (is it a system or administrator app?)",
    "Windows no dejó cerrarla (¿es del sistema o de administrador?)",
    "Windows n'a pas permis de la fermer (application système ou administrateur ?)"};

// The process that owns the desktop or the taskbar: ending it takes the desktop away.
bool is_shell_process(platform::Windows& windows, platform::Pid pid) {
  // Either window may be missing, for example while the shell restarts, so each handle is tested
  // before its owner is asked for. Owning one of the two is enough.
  const platform::Hwnd desktop = windows.get_shell_window();
  if (desktop && windows.get_window_process_id(desktop) == pid) return true;
  const platform::Hwnd tray = windows.find_window(std::string("Shell_TrayWnd"), std::nullopt);
  return tray && windows.get_window_process_id(tray) == pid;
}

}  // namespace

bool activate_window(platform::Platform& platform, platform::Hwnd hwnd) {
  auto& windows = platform.windows();
  // Must come before the foreground request, which by itself leaves a minimised window minimised.
  if (windows.is_iconic(hwnd)) windows.show_window(hwnd, platform::ShowCmd::kRestore);
  if (windows.set_foreground_window(hwnd)) return true;
  // Windows refuses the foreground to a process without recent input; the Alt tap counts as such
  // input. Key down and key up go in one call, so Alt is not left held.
  platform.input().send_input(
      {{InputEvent::Kind::kKeyDown, platform::vk::kMenu}, {InputEvent::Kind::kKeyUp, platform::vk::kMenu}});
  return windows.set_foreground_window(hwnd);
}

void window_action(platform::Platform& platform, platform::Hwnd hwnd, std::string_view action) {
  auto& windows = platform.windows();
  if (action == "close") {
    windows.post_message(hwnd, platform::wm::kClose, 0, 0);
  } else if (action == "minimize") {
    windows.show_window(hwnd, platform::ShowCmd::kMinimize);
  } else if (action == "maximize") {
    // The state is read at the moment of the call, so repeating the action toggles between
    // maximised and normal.
    windows.show_window(hwnd, windows.is_zoomed(hwnd) ? platform::ShowCmd::kRestore : platform::ShowCmd::kMaximize);
  }
}

void close_window(platform::Platform& platform, const std::vector<platform::Hwnd>& windows) {
  for (platform::Hwnd h : windows) platform.windows().post_message(h, platform::wm::kClose, 0, 0);
}

base::Status force_quit_process(platform::Platform& platform, platform::Pid pid) {
  // The guard runs before the command is built. Because taskkill's /T also ends child processes, a
  // wrong id here would take down far more than one program.
  if (pid == 0 || pid == platform.processes().current_pid() || is_shell_process(platform.windows(), pid))
    return state::text_error(kRefused);
  platform::RunRequest req;
  req.argv = {"taskkill", "/PID", std::to_string(pid), "/F", "/T"};
  // A taskkill that cannot be run returns its own error; one that ran and exited with a nonzero
  // code gives the refusal text instead.
  QB_TRY(run, platform.processes().run(req));
  if (run->exit_code != 0) return state::text_error(kRefused);
  return {};
}

base::Status force_quit_window(platform::Platform& platform, platform::Hwnd hwnd) {
  auto& windows = platform.windows();
  // The handle may have gone stale since the caller got it, so it is checked before its owner is
  // looked up. A stale handle and an owner that cannot be found end in the same refusal.
  const auto pid = windows.is_window(hwnd) ? window_app_pid(windows, hwnd) : std::nullopt;
  if (!pid) return state::text_error(kRefused);
  return force_quit_process(platform, *pid);
}

bool has_noactivate_toolwindow(shell::Shell& shell, platform::Windows& windows, std::string_view label) {
  const platform::Hwnd hwnd = desk::window_hwnd(shell, label);
  if (!hwnd) return true;  // nothing to repair
  constexpr std::uint32_t kBoth = platform::ws_ex::kNoActivate | platform::ws_ex::kToolWindow;
  // Compared with the whole mask: a window with just one of the two bits gives false and still
  // needs the change.
  return (windows.get_window_long(hwnd, platform::WindowLong::kExStyle) & kBoth) == kBoth;
}

void set_noactivate_toolwindow(shell::Shell& shell, platform::Windows& windows, std::string_view label) {
  const platform::Hwnd hwnd = desk::window_hwnd(shell, label);
  if (!hwnd) return;
  // Setting the style replaces the whole value, so the current bits are read first and the two new
  // ones are added to them.
  const std::uint32_t style = windows.get_window_long(hwnd, platform::WindowLong::kExStyle);
  (void)windows.set_window_long(hwnd, platform::WindowLong::kExStyle,
                                style | platform::ws_ex::kNoActivate | platform::ws_ex::kToolWindow);
}

}  // namespace dock
