/*
 * Works out which application the foreground window belongs to and keeps the last answer for the
 * menu bar. track_front_app asks foreground_owner for the key and process, adds a display name,
 * stores the record and then notifies the page. menubar_app serves the same two fields from the
 * stored record on request. When no owner is found the earlier record stays, so focusing this
 * program's own windows does not replace the application shown.
 */
#include "menubar/front_app.h"

#include <filesystem>

#include "base/unicode.h"
#include "dock/app_name.h"
#include "dock/app_windows.h"
#include "state/events.h"
#include "state/lang.h"

namespace menubar {

namespace {
constexpr state::TextTriple kShellName{"Explorer", "Explorador", "Explorateur"};
constexpr std::string_view kExplorer = "explorer.exe";
}  // namespace

bool is_explorer_key(std::string_view key) {
  const std::string lower = base::to_lower_full(key);
  // The length test comes first because it keeps the index below from wrapping around. For
  // "C:\Windows\Explorer.EXE", 23 bytes, the separator is looked up at 23 - 12 - 1 = 10;
  // "myexplorer.exe" fails there on its 'y'.
  if (lower.size() <= kExplorer.size() || !std::string_view(lower).ends_with(kExplorer)) return false;
  // The folder separator of Windows, or of the machine the paths are from.
  const char sep = lower[lower.size() - kExplorer.size() - 1];
  return sep == '\\' || sep == static_cast<char>(std::filesystem::path::preferred_separator);
}

std::string shell_name() { return std::string(state::pick_text(kShellName)); }

base::Json front_app_json(const std::string& name, bool explorer) {
  base::Json j = base::Json::object();
  j["name"] = name;
  j["explorer"] = explorer;
  return j;
}

base::Json menubar_app(shell::Shell& shell) {
  if (auto front = menubar_records(shell)->front.get()) return front_app_json(front->name, front->explorer);
  return front_app_json(shell_name(), true);
}

std::optional<Foreground> foreground_owner(platform::Platform& platform, platform::Hwnd fg) {
  auto& windows = platform.windows();
  platform::Pid pid = windows.get_window_process_id(fg);
  if (pid == 0 || pid == platform.processes().current_pid()) return std::nullopt;
  std::string cls = windows.get_class_name(fg);
  if (cls.size() > 63) cls.resize(63);
  // The desktop gets its fixed key without a process lookup.
  if (cls == "Progman" || cls == "WorkerW") return Foreground{kDesktopKey, pid};
  if (cls == "ApplicationFrameWindow")
    for (platform::Hwnd child : windows.enum_child_windows(fg)) {
      const platform::Pid c = windows.get_window_process_id(child);
      if (c != 0 && c != pid) {
        pid = c;
        break;
      }
    }
  auto key = dock::process_app_key(platform, pid);
  if (!key) return std::nullopt;
  return Foreground{std::move(*key), pid};
}

void track_front_app(shell::Shell& shell, platform::Platform& platform) {
  const platform::Hwnd fg = platform.windows().get_foreground_window();
  auto records = menubar_records(shell);
  const auto stored = records->front.get();
  // An unchanged window ends the step before any process or name lookup.
  if (!fg || (stored && stored->hwnd == fg)) return;
  auto owner = foreground_owner(platform, fg);
  if (!owner) return;
  FrontAppRecord next;
  next.explorer = is_explorer_key(owner->key);
  next.name = next.explorer ? shell_name() : dock::app_display_name(shell, platform, owner->key);
  next.key = std::move(owner->key);
  next.hwnd = fg;
  next.pid = owner->pid;
  // Compared and turned into JSON before `next` is moved into the record. Switching between two
  // windows of one application updates the handle but sends no event.
  const bool changed = !stored || stored->explorer != next.explorer || stored->name != next.name;
  const base::Json app = front_app_json(next.name, next.explorer);
  records->front.set(std::move(next));
  if (changed) state::emit_to(shell, "menubar", state::event::kMenubarApp, app);
}

}  // namespace menubar
