// The dock's watcher: the dock as an overlay of the watcher engine (its setting, its zone from
// the placement and the page's rectangle, its cover points and rules), the periodic work of its
// ticks (the taskbar hidden again, the placement, the drop target and window styles, the state
// sent when it changed). A beat does only the part of that work whose inputs changed: the taskbar
// is looked at again once the desktop changed, and the state is built again once its stamp
// changed, and besides every 5 s for the files of the pins.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "dock/dock_state.h"
#include "dock/dock_watch_rules.h"
#include "overlay/watcher.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "state/app_state.h"
#include "state/events.h"

namespace dock {

inline constexpr overlay::Identity kDockIdentity{"dock", state::event::kDockHover, state::event::kDockVisible};
// The cover tests on ticks 5, 15, 25, ...; the visible flag told again every 2 s, on ticks 7, 47, ...
inline constexpr overlay::Schedule kDockSchedule{5, 40, 7};
// The taskbar's backup is looked for on disk after each change of the taskbar's state, and
// besides every 5 s, so that a backup another program removed or made is noticed.
inline constexpr std::uint64_t kBackupRecheck = 100;
// The state is built again at least this often (ticks) however its stamp stays: the pins' files
// and the Downloads folder have no change count.
inline constexpr std::uint64_t kStateFilesRecheck = 100;

class DockOverlay final : public overlay::Overlay {
 public:
  // Builds the state the page is sent (build_dock_state, or a test's own).
  using StateBuilder = std::function<state::DockState()>;
  // Reads what the state is built from (dock_stamp); without it the state is built every time.
  using StateStamp = std::function<DockStamp()>;

  DockOverlay(shell::Shell& shell, platform::Platform& platform, StateBuilder build_state, StateStamp stamp = {});

  // Also copies, under the same lock, the settings the rest of the tick reads, once they may have
  // changed.
  bool enabled() override;
  void reset() override;
  void periodic(std::uint64_t tick, const overlay::Input& input) override;
  std::optional<overlay::Screen> screen(const overlay::Input& input) override;
  overlay::Probe probe(const overlay::Screen& screen) override;
  overlay::Want decide(const overlay::Frame& frame) override;

 private:
  void rehide_taskbar(std::uint64_t tick);
  bool backed_up(std::uint64_t tick);
  void send_state(std::uint64_t tick);

  shell::Shell& shell_;
  platform::Platform& platform_;
  state::AppStateRef app_;
  std::shared_ptr<DockShared> shared_;
  StateBuilder build_state_;
  StateStamp stamp_;
  // This tick's copies of the settings and of the zone.
  bool on_ = false;
  std::string autohide_;
  bool hide_taskbar_ = false;
  std::filesystem::path dir_;
  std::optional<DockZone> zone_;

  // The backup's presence as last looked at, on which tick, and the taskbar changes seen by then.
  std::optional<bool> backed_up_;
  std::uint64_t backup_checked_ = 0;
  std::uint64_t taskbar_changes_ = 0;
  // The desktop's change count when every taskbar was last seen hidden.
  std::optional<std::uint64_t> taskbar_hidden_at_;
  // What the last state build was made from, and on which tick.
  std::optional<DockStamp> built_from_;
  std::uint64_t built_at_ = 0;

  std::optional<state::DockState> last_sent_;
  DockWatch local_;
};

}  // namespace dock
