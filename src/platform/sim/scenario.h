// The starting state of the simulated desktop.
//
// A scenario is one JSON object; every key is optional and unknown keys are refused:
//
//   "user": "alex"                 user name (letters and digits of any script, blank, . _ -)
//   "language": "es-ES"            UI language as a locale name
//   "layout": "newer"              how Progman answers 0x052C: "older" (a top-level WorkerW
//                                  pair), "newer" (a WorkerW child of Progman) or "no_progman"
//   "foregroundRule": "windows"    SetForegroundWindow: "windows" (the refusal rule),
//                                  "allow" (always) or "refuse" (never)
//   "taskbarAutohide": false
//   "wallpaper": "C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg"
//   "power": { "battery": false, "charger": true, "percent": 80, "saver": false }
//                                  GetSystemPowerStatus: a battery or none (a desktop), the
//                                  charger plugged in or not, the charge (null: unknown)
//   "monitors": [ { "x": 0, "y": 0, "width": 1920, "height": 1080, "scale": 1.0,
//                   "primary": true, "name": "\\\\.\\DISPLAY1" } ]
//                                  the primary one starts at 0,0 (others may be at negative
//                                  origins); none may overlap; no "primary": the first is
//   "processes": [ { "pid": 4120, "exe": "explorer.exe", "parent": 0,
//                    "path": "Windows/explorer.exe", "appId": "...", "cpu": 0, "memory": 0 } ]
//                                  "path" is relative to the sim root ("appId": a packaged
//                                  process's application id; "cpu": the percent of one
//                                  logical processor it keeps busy, "memory": its working set
//                                  in bytes, both 0 by default); the desktop and the
//                                  taskbar belong to the first explorer.exe (added when missing)
//   "windows": [ { "class": "Notepad", "title": "...", "exe": "notepad.exe", "pid": 5312,
//                  "appId": "...", "rect": {"left":..,"top":..,"right":..,"bottom":..},
//                  "style": 13565952, "exStyle": 0, "visible": true, "maximized": false,
//                  "minimized": false, "cloaked": false, "topmost": false, "alpha": 255,
//                  "clickThrough": false, "foreground": false, "fullscreen": false } ]
//                                  application windows of other processes, top of the z-order
//                                  first; "rect" (also {x,y,width,height}) is the normal
//                                  placement; "style" defaults to WS_OVERLAPPEDWINDOW, and the
//                                  visible/minimised/maximised bits always come from the flags;
//                                  "alpha" makes the window layered; "clickThrough" adds
//                                  WS_EX_LAYERED | WS_EX_TRANSPARENT; "fullscreen" makes it a
//                                  borderless window over its whole monitor (a game, a video
//                                  player); a window needs "pid" or
//                                  "exe", and an unknown pid or exe adds a process
//   "registry": [ { "hive": "HKCU", "key": "Software\\...", "name": "HideFileExt",
//                   "type": "REG_DWORD", "data": 1 } ]
//                                  defaults: written only where the value is missing ("HKCR"
//                                  writes below HKLM's Software\Classes, as Windows does)
//   "desktopFiles": [ { "name": "Notas.txt", "public": false, "content": "..." } ]
//                                  created when missing in the user's (or the public) Desktop
//   "installed": [ "Program Files/Google/Chrome/Application/chrome.exe" ]
//                                  program files on the sim's drive, created when missing
//   "shortcuts": [ { "folder": "startMenu", "name": "Google Chrome", "target": "Program Files/...",
//                    "arguments": "", "icon": "", "iconIndex": 0 } ]
//                                  shortcut files (sim_shortcuts.h) created when missing in the
//                                  user's Start menu ("startMenu") or Desktop ("desktop")
//   "userFiles": [ { "path": "Documents/Informe.docx", "content": "..." } ]
//                                  created when missing below the user's profile folder; the
//                                  path is plain names joined by "/"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/system.h"
#include "platform/types.h"

namespace sim {

enum class Layout { kOlder, kNewer, kNoProgman };
enum class ForegroundRule { kWindows, kAllow, kRefuse };

const char* layout_name(Layout l);
base::Result<Layout> layout_from_name(std::string_view s);
const char* rule_name(ForegroundRule r);
base::Result<ForegroundRule> rule_from_name(std::string_view s);

struct MonitorSpec {
  std::string name;
  platform::Rect rect;
  double scale = 1.0;
  bool primary = false;
};

struct ProcessSpec {
  platform::Pid pid = 0;
  platform::Pid parent = 0;
  std::string exe;
  std::string path;  // relative to the sim root, may be empty
  std::optional<std::string> app_id;  // a packaged process's AppUserModelID
  double cpu = 0;            // percent of one logical processor it keeps busy
  std::uint64_t memory = 0;  // its working set, bytes
};

struct WindowSpec {
  std::string class_name;
  std::string title;
  std::string exe;
  platform::Pid pid = 0;
  std::optional<std::string> app_id;
  platform::Rect rect;  // normal placement
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  bool visible = true;
  bool maximized = false;
  bool minimized = false;
  bool cloaked = false;
  std::optional<std::uint8_t> alpha;
  bool foreground = false;
  bool fullscreen = false;
};

struct PowerSpec {
  bool battery = false;  // no battery: a desktop computer
  bool charger = true;
  std::optional<int> percent = 100;  // 0..100; nullopt: the charge is unknown
  bool saver = false;
  // Windows' estimate of the battery time left while on battery; nullopt: still working it out.
  std::optional<std::uint32_t> seconds_left;
};

struct RegistryDefault {
  platform::Hive hive = platform::Hive::kCurrentUser;
  std::string key;
  std::string name;
  platform::RegValue value;
};

struct DesktopFileSpec {
  std::string name;
  bool is_public = false;
  std::string content;
};

struct ShortcutSpec {
  bool desktop = false;  // else the Start menu
  bool is_public = false;  // with desktop: the public desktop shared by all users
  std::string name;      // without ".lnk"
  std::string target;
  std::string arguments;
  std::string icon;
  int icon_index = 0;
};

struct UserFileSpec {
  std::string path;  // below the profile folder, "/" between plain names
  std::string content;
};

struct Scenario {
  std::string user = "alex";
  std::string language = "es-ES";
  Layout layout = Layout::kNewer;
  ForegroundRule foreground_rule = ForegroundRule::kWindows;
  bool taskbar_autohide = false;
  std::string wallpaper;
  PowerSpec power;
  std::vector<MonitorSpec> monitors;
  std::vector<ProcessSpec> processes;
  std::vector<WindowSpec> windows;
  std::vector<RegistryDefault> registry;
  std::vector<DesktopFileSpec> desktop_files;
  std::vector<std::string> installed;  // relative to the sim root
  std::vector<ShortcutSpec> shortcuts;
  std::vector<UserFileSpec> user_files;
};

// Reads a scenario; errors name the place ("windows[2].rect: missing `left`").
base::Result<Scenario> load_scenario(const base::Json& j);
// The built-in default as JSON (an example of the format).
base::Json default_scenario_json();

// One window entry, as in "windows" (used by the control API's add_window too). A pid or exe
// that `processes` lacks is added to it.
base::Result<WindowSpec> load_window_spec(const base::Json& j, std::vector<ProcessSpec>& processes);
base::Result<std::vector<MonitorSpec>> load_monitors(const base::Json& j);
// The "power" object; keys left out keep their value in `base` (the control API's power op).
base::Result<PowerSpec> load_power(const base::Json& j, PowerSpec base = {});

// The pid of the process that owns the desktop and the taskbar.
platform::Pid shell_pid(const Scenario& s);

// A name that is safe as one path component (no separators, no "." or "..").
bool safe_file_name(std::string_view name);

}  // namespace sim
