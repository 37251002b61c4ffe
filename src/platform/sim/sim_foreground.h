// How other applications answer what this program does to them, set through the control API:
// windows that injected keys never reach (a window of higher integrity), windows that refuse to
// come to the front, windows that stay open when asked to close (they ask to save, or hang), and
// processes taskkill may not end. Also the user clicking the bare desktop, a process ending by
// itself and another starting under its id, and the keys of every SendInput call journalled
// with the window they reached.
//
//   app_behaviour {hwnd, ignoresKeys?, refusesFront?, keepsOpen?}  -> {}   flags left out stay
//   guard_process {pid, guarded?}   -> {}   taskkill is denied for it (guarded true by default)
//   end_process   {pid}             -> {}   the process ends and its windows go away
//   start_process {pid, exe, path}  -> {}   a program starts under that id, its image at `path`
//                                           (relative to the sim root), without a window yet
//   click_desktop {}                -> {hwnd}  the window holding the icons takes the foreground
//
// Journal: "keys" {hwnd (the foreground window), down: [vk...], up: [vk...], delivered}.
#pragma once

#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/types.h"
#include "platform/windows.h"

namespace sim {

struct Core;
class SimPlatform;

struct AppBehaviour {
  std::set<platform::Hwnd> ignores_keys;
  std::set<platform::Hwnd> refuses_front;
  std::set<platform::Hwnd> keeps_open;
  std::set<platform::Pid> guarded;
};

// With core.mu held.
bool refuses_front(const Core& core, platform::Hwnd root);
bool keeps_open(const Core& core, platform::Hwnd h);
bool guarded(const Core& core, platform::Pid pid);
// Journals the key events of one SendInput call against the foreground window.
void journal_keys(Core& core, const std::vector<platform::InputEvent>& events);

// {ignoresKeys: [hwnd...], refusesFront: [...], keepsOpen: [...], guarded: [pid...]}, for the
// snapshot; takes core.mu.
base::Json app_behaviour_json(Core& core);

// The operations above; nullopt for any other.
std::optional<base::Result<base::Json>> apply_menubar_control(SimPlatform& sim, std::string_view op,
                                                                 const base::Json& args);

}  // namespace sim
