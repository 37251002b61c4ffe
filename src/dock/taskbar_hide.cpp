/*
 * Hides and shows the Windows taskbars, using auto-hide so that the work area is freed as well.
 * set_taskbar_hidden finds the bars and passes them to hide or show. The app-bar state from before
 * the first hide lives in a small JSON file, which hide writes before changing anything and show
 * deletes after putting the state back.
 */
#include "dock/taskbar_hide.h"

#include <chrono>
#include <iostream>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

#include "base/file.h"
#include "base/json.h"
#include "platform/platform.h"

namespace dock {
namespace fs = std::filesystem;

namespace {

constexpr int kTopObject = 1;

// Windows needs a moment to move the work areas after auto-hide is switched on.
constexpr std::chrono::milliseconds kAutohideSettle{400};

// Unsigned numbers are compared before the conversion: 9223372036854775807 passes, while
// 9223372036854775808 would not fit and gives nothing.
std::optional<std::int64_t> as_int64(const base::Json& v) {
  if (!base::is_whole_number(v)) return std::nullopt;
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return v.get<std::int64_t>();
}

std::int64_t get_state(platform::ShellItems& shell, platform::Hwnd bar) {
  return static_cast<std::int64_t>(shell.app_bar_message(platform::abm::kGetState, bar, 0));
}

void set_state(platform::ShellItems& shell, platform::Hwnd bar, std::int64_t state) {
  (void)shell.app_bar_message(platform::abm::kSetState, bar, static_cast<std::intptr_t>(state));
}

void show_all(platform::Windows& windows, const std::vector<platform::Hwnd>& bars, platform::ShowCmd cmd) {
  for (const auto h : bars) (void)windows.show_window(h, cmd);
}

// Needs at least one window in `bars`, which set_taskbar_hidden checks. The state is read and set
// through the first one only, while hiding covers them all.
bool hide(platform::Platform& platform, const fs::path& path, const std::vector<platform::Hwnd>& bars) {
  auto& shell = platform.shell_items();
  const auto bar = bars.front();
  // An existing backup is kept: on a second hide the current state already includes auto-hide and
  // would be recorded as the user's own.
  if (!taskbar_hidden_backup_exists(path.parent_path())) {
    // Without a record of the state nothing could bring the taskbar back: leave it alone.
    if (auto st = base::write_file_atomic(path, format_tray_backup({get_state(shell, bar)})); !st) {
      std::cerr << "Taskbar left shown: " << st.error() << "\n";
      return false;
    }
  }
  const auto s = get_state(shell, bar);
  // The other bits are kept, so 2 (always on top) becomes 3. When auto-hide is already on, the
  // wait is skipped too; otherwise it blocks the calling thread.
  if (!(s & platform::abs::kAutohide)) {
    set_state(shell, bar, s | platform::abs::kAutohide);
    std::this_thread::sleep_for(kAutohideSettle);
  }
  show_all(platform.windows(), bars, platform::ShowCmd::kHide);
  return true;
}

void show(platform::Platform& platform, const fs::path& path, const std::vector<platform::Hwnd>& bars) {
  // Done before the backup is read, so the windows come back even when the saved state cannot be
  // restored.
  show_all(platform.windows(), bars, platform::ShowCmd::kShow);
  // One that cannot be read is left where it is for the next restore; one too large to be a
  // backup is kept aside by the reader.
  auto read = base::read_own_file(path, kMaxTrayBackupBytes);
  if (!read.ok()) {
    std::cerr << "Taskbar state not restored: " << read.why << "\n";
    return;
  }
  auto backup = parse_tray_backup(read.text);
  if (!backup) {
    std::cerr << "Taskbar state not restored, its backup is kept aside: " << backup.error() << "\n";
    (void)base::keep_aside(path);
    return;
  }
  // Replaces the whole state, not just the auto-hide bit, so a user who had auto-hide on before
  // keeps it.
  set_state(platform.shell_items(), bars.front(), backup->state);
  std::error_code ec;
  // With the file gone, the next hide records the state afresh.
  fs::remove(path, ec);
}

}  // namespace

std::string format_tray_backup(const TrayBackup& backup) {
  return "{\"state\":" + std::to_string(backup.state) + "}";
}

base::Result<TrayBackup> parse_tray_backup(std::string_view text) {
  base::ReadOptions opts;
  // Only the outermost object gets a role, so the duplicate check below ignores a `state` nested
  // deeper.
  opts.child_role = [](int parent, const std::string*, std::size_t, bool is_object) {
    return parent == base::kTopRole && is_object ? kTopObject : 0;
  };
  opts.refuse_duplicate = [](int role, std::string_view key) { return role == kTopObject && key == "state"; };
  QB_TRY(j, base::parse_json(text, opts));
  const base::Json* v = nullptr;
  if (j->is_object() && j->contains("state")) v = &(*j)["state"];
  // The array form: [2] reads as state 2, while [] and [2,3] are refused.
  if (j->is_array() && j->size() == 1) v = &(*j)[0];
  if (!v) return base::err(std::string("a taskbar backup holds one member `state`"));
  const auto state = as_int64(*v);
  if (!state) return base::err(std::string("the taskbar state is not a 64-bit integer"));
  return TrayBackup{*state};
}

std::vector<platform::Hwnd> find_taskbar_windows(platform::Windows& windows) {
  std::vector<platform::Hwnd> out;
  if (const auto primary = windows.find_window("Shell_TrayWnd", std::nullopt)) out.push_back(primary);
  // Each search starts after the window found last, and a zero handle ends the loop.
  for (platform::Hwnd h = 0; (h = windows.find_window_ex(0, h, "Shell_SecondaryTrayWnd", std::nullopt));)
    out.push_back(h);
  return out;
}

bool taskbar_hidden_backup_exists(const fs::path& app_dir) {
  std::error_code ec;
  const auto st = fs::symlink_status(app_dir / kTrayBackupFile, ec);
  return st.type() != fs::file_type::not_found;
}

bool set_taskbar_hidden(platform::Platform& platform, const fs::path& app_dir, bool hide_it) {
  const auto bars = find_taskbar_windows(platform.windows());
  if (bars.empty()) return false;
  const fs::path path = app_dir / kTrayBackupFile;
  if (hide_it) return hide(platform, path, bars);
  show(platform, path, bars);
  return false;
}

}  // namespace dock
