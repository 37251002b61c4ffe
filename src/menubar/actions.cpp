/*
 * Turns an action name from the menu bar into its effect. menubar_do takes one copy of the front
 * application's record, looks the name up in a fixed table and branches on the entry's kind.
 * Actions aimed at the front application first check that the record still holds, through
 * live_window for a window or runs_app for a process, because the application may have gone since
 * it was recorded. The other kinds ignore the record and go to the system, the dock, the quick
 * actions or the host.
 */
#include "menubar/actions.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "dock/app_windows.h"
#include "dock/taskbar_setting.h"
#include "dock/window_actions.h"
#include "isla/quick_actions.h"
#include "menubar/front_app.h"
#include "menubar/records.h"
#include "menubar/running.h"
#include "state/lang.h"

namespace menubar {

namespace {

using platform::Hwnd;

constexpr state::TextTriple kNotInFront{"The app didn't come to the front, so nothing was sent",
                                        "La app no pasó al frente, así que no se envió nada",
                                        "L'app n'est pas passée au premier plan, rien n'a été envoyé"};
// How long send_chord waits between asking for the window to come forward and checking that it
// did.
constexpr std::chrono::milliseconds kSettle{60};

// Selects the branch in menubar_do and, with it, which fields of an Entry are read.
enum class Kind { kChord, kWindow, kQuitApp, kForceQuit, kOpen, kTaskManager, kQuick, kTaskbar, kMain, kQuit };

// `arg` is read for kWindow, kOpen and kQuick, and `keys` for kChord; other kinds need neither.
// The views point at string literals, so they stay valid for the whole process.
struct Entry {
  std::string_view action;
  Kind kind;
  std::string_view arg;  // the window action, place, or quick action
  KeyChord keys;
};

// Works because the virtual-key codes of letters and digits equal their upper-case ASCII codes:
// 'N' is 0x4E in both. A lower-case letter would press another key, as 't' is 0x74, the code of
// F5.
Entry ctrl(std::string_view action, char key) {
  return {action, Kind::kChord, {}, ctrl_key_chord(static_cast<std::uint16_t>(key))};
}

const std::vector<Entry>& table() {
  // Built on the first call and shared afterwards. Names are matched exactly and the first match
  // wins, so each must be unique.
  static const std::vector<Entry> entries = {
      ctrl("new", 'N'), ctrl("newtab", 'T'), ctrl("open", 'O'), ctrl("save", 'S'),
      {"saveas", Kind::kChord, {}, {platform::vk::kControl, platform::vk::kShift, 'S'}},
      ctrl("print", 'P'), ctrl("closetab", 'W'), ctrl("undo", 'Z'), ctrl("redo", 'Y'), ctrl("cut", 'X'),
      ctrl("copy", 'C'), ctrl("paste", 'V'), ctrl("selectall", 'A'), ctrl("find", 'F'),
      {"zoomin", Kind::kChord, {}, ctrl_key_chord(kVkOemPlus)},
      {"zoomout", Kind::kChord, {}, ctrl_key_chord(kVkOemMinus)},
      ctrl("zoomreset", '0'),
      {"reload", Kind::kChord, {}, {kVkF5}},
      {"fullscreen", Kind::kChord, {}, {kVkF11}},
      {"help", Kind::kChord, {}, {kVkF1}},
      {"minimize", Kind::kWindow, "minimize", {}},
      {"maximize", Kind::kWindow, "maximize", {}},
      {"closewin", Kind::kWindow, "close", {}},
      {"quitapp", Kind::kQuitApp, {}, {}},
      {"forcequit", Kind::kForceQuit, {}, {}},
      {"about", Kind::kOpen, "ms-settings:about", {}},
      {"settings", Kind::kOpen, "ms-settings:", {}},
      {"store", Kind::kOpen, "ms-windows-store:", {}},
      {"tasks", Kind::kTaskManager, {}, {}},
      {"lock", Kind::kQuick, "lock", {}},
      {"sleep", Kind::kQuick, "sleep", {}},
      {"restart", Kind::kQuick, "restart", {}},
      {"shutdown", Kind::kQuick, "shutdown", {}},
      {"tbtoggle", Kind::kTaskbar, {}, {}},
      {"quillbeam", Kind::kMain, {}, {}},
      {"quitquillbeam", Kind::kQuit, {}, {}},
      {"f_docs", Kind::kOpen, "shell:Personal", {}},
      {"f_down", Kind::kOpen, "shell:Downloads", {}},
      {"f_desk", Kind::kOpen, "shell:Desktop", {}},
      {"f_pics", Kind::kOpen, "shell:My Pictures", {}},
      {"f_music", Kind::kOpen, "shell:My Music", {}},
      {"f_videos", Kind::kOpen, "shell:My Video", {}},
      {"f_apps", Kind::kOpen, "shell:AppsFolder", {}},
      {"f_new", Kind::kOpen, "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", {}},
      {"f_trash", Kind::kOpen, "shell:RecycleBinFolder", {}},
  };
  return entries;
}

// The recorded window while it is still a window of the recorded process: a handle that went
// away, or came back for another program, is never acted on.
std::optional<Hwnd> live_window(platform::Platform& platform, const std::optional<FrontAppRecord>& front) {
  if (!front || !front->hwnd) return std::nullopt;
  auto& windows = platform.windows();
  // The process is compared through window_app_pid because the record holds the content's process
  // for a hosted application, not the frame's.
  if (!windows.is_window(front->hwnd) || dock::window_app_pid(windows, front->hwnd) != front->pid) return std::nullopt;
  return front->hwnd;
}

base::Status send_chord(platform::Platform& platform, const Host& host, const std::optional<FrontAppRecord>& front,
                        const KeyChord& keys) {
  const auto target = live_window(platform, front);
  if (!target) return state::text_error(kNotInFront);
  auto& windows = platform.windows();
  // When the window is already in front, the keys go out at once. Otherwise the activation result
  // is ignored, since only the second look at the foreground window decides whether anything is
  // sent.
  if (windows.get_foreground_window() != *target) {
    (void)dock::activate_window(platform, *target);
    host.wait(kSettle);
    if (windows.get_foreground_window() != *target) return state::text_error(kNotInFront);
  }
  (void)platform.input().send_input(chord_inputs(keys));
  return {};
}

// Goes by process rather than by window: all listed windows of the recorded process are closed,
// not just the recorded one. This program's own process quits through the host instead. Without a
// record, or when the process no longer runs the recorded key, nothing happens and the caller
// still reports success.
void quit_front(shell::Shell& shell, platform::Platform& platform, const Host& host,
                const std::optional<FrontAppRecord>& front) {
  if (!front) return;
  if (front->pid == platform.processes().current_pid()) return host.quit();
  if (!runs_app(platform, front->pid, front->key)) return;
  const auto windows = dock::list_app_windows(platform, *dock::app_key_cache(shell), std::nullopt);
  dock::close_window(platform, windows_of_process(windows, front->pid));
}

// The Windows shell is left running and reported as success. A recorded process must still run the
// same key, because a process id can be reused by another program. Without a record the id is 0,
// which skips that check and leaves the status to force_quit_process.
base::Status force_quit_front(platform::Platform& platform, const std::optional<FrontAppRecord>& front) {
  if (front && is_explorer_key(front->key)) return {};
  const platform::Pid pid = front ? front->pid : 0;
  if (pid != 0 && !runs_app(platform, pid, front->key)) return app_gone_error();
  return dock::force_quit_process(platform, pid);
}

}  // namespace

KeyChord ctrl_key_chord(std::uint16_t key) { return {platform::vk::kControl, key}; }

// Releasing in reverse keeps the modifiers down around the main key. For Control, Shift, S the six
// events are Control down, Shift down, S down, S up, Shift up, Control up.
std::vector<platform::InputEvent> chord_inputs(const KeyChord& chord) {
  using K = platform::InputEvent::Kind;
  std::vector<platform::InputEvent> out;
  for (const auto k : chord) out.push_back({K::kKeyDown, k});
  for (auto it = chord.rbegin(); it != chord.rend(); ++it) out.push_back({K::kKeyUp, *it});
  return out;
}

base::Status menubar_do(shell::Shell& shell, platform::Platform& platform, const Host& host, const std::string& action) {
  // Taken once, so the checks and the action concern the same application even if the watcher
  // records another meanwhile.
  const auto front = menubar_records(shell)->front.get();
  const auto& entries = table();
  const auto e = std::find_if(entries.begin(), entries.end(), [&](const Entry& x) { return x.action == action; });
  // The same text in every language.
  if (e == entries.end()) return base::err("acción desconocida");
  switch (e->kind) {
    case Kind::kChord: return send_chord(platform, host, front, e->keys);
    case Kind::kWindow:
      // Without a live window this does nothing and still succeeds, unlike a shortcut, which
      // reports an error.
      if (const auto target = live_window(platform, front)) dock::window_action(platform, *target, e->arg);
      return {};
    case Kind::kQuitApp: quit_front(shell, platform, host, front); return {};
    case Kind::kForceQuit: return force_quit_front(platform, front);
    case Kind::kOpen: return isla::open_with_explorer(platform.processes(), std::string(e->arg));
    case Kind::kTaskManager: (void)platform.processes().spawn_detached({"taskmgr"}, true); return {};
    case Kind::kQuick: return isla::run_quick_action(platform, e->arg);
    case Kind::kTaskbar: (void)dock::toggle_hide_taskbar(shell, platform); return {};
    case Kind::kMain: host.show_main(); return {};
    case Kind::kQuit: host.quit(); return {};
  }
  // Each kind returns inside the switch. A new kind without a case would end here and report
  // success without doing anything.
  return {};
}

}  // namespace menubar
