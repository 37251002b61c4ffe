// The control API in JSON, for tests and for the desktop view's HTTP layer. A thin layer over
// SimPlatform's control methods. Handles are decimal strings (integers are accepted too).
//
//   cursor        {x, y, left?}                  -> {}
//   activate      {hwnd}                         -> {}   the user clicks the window
//   move          {hwnd, x, y, width, height}    -> {}   the user drags or resizes it
//   minimize / maximize / restore / close {hwnd} -> {}
//   fullscreen    {hwnd, on?}                    -> {}   the application goes full screen (on by default)
//   add_window    {a scenario window}            -> {hwnd}
//   remove_window {hwnd}                         -> {}
//   set_layout    {layout: "older"|"newer"|"no_progman"}
//   set_monitors  {monitors: [scenario monitors]}
//   foreground_rule {rule: "windows"|"allow"|"refuse"}
//   power         {battery?, charger?, percent?, saver?}  keys left out stay as they are
//   suspend       {}                             the computer goes to sleep: its monotonic clock stops
//   resume        {seconds?}                     it wakes; the wall clock jumps by the seconds it
//                                                slept (60 by default)
//   desktop_wallpaper {path}                     the user picks another desktop picture
//   set_shell_thumbnail {path, width, height, colour?} | {path, png} | {path, none: true} | {path, factory: false}
//                 the shell's thumbnail of a file: a flat colour (#rrggbb or #rrggbbaa, grey by
//                 default) or a PNG file's pixels; none again; or an item without image factory
//   fail_next     {op, count?}                   (count 1 by default, 0 disarms)
//   press_hot_key {modifiers, vk, repeat?}       -> {id: number|null}
//   hold_hot_key  {modifiers, vk, held?}         another program holds the chord (sim_hot_keys.h)
//   journal       {since?}                       -> {records: [{seq, op, args}], last}
//   snapshot      {}                             -> the snapshot
//   post_toast, notif_db                         the notification database (sim_notifications.h)
//   bluetooth_*   the Bluetooth devices and PowerShell's answers about them (sim_bluetooth.h)
//   media_*       the media sessions, as sim_media_sessions.h lists them
//   radio*, wifi_*, bt_fault  the radios, the Wi-Fi and the paired Bluetooth devices of the
//                 control centre (wifi_bt_control.h)
//   drag_files    files dragged over windows and dropped (sim_file_drag.h)
//   system_figures  the machine figures the system-information reader gives (sim_figures_control.h)
//   app_behaviour, guard_process, end_process, start_process, click_desktop   (sim_foreground.h)
#pragma once

#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "platform/sim/sim_platform.h"

namespace sim {

base::Result<base::Json> apply_control(SimPlatform& sim, std::string_view op, const base::Json& args);

}  // namespace sim
