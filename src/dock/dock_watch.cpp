#include "dock/dock_watch.h"

#include "desk/sample.h"
#include "desk/window_handle.h"
#include "dock/dock_shared.h"
#include "dock/dock_state.h"
#include "dock/dock_window.h"
#include "dock/taskbar_hide.h"
#include "dock/window_actions.h"
#include "state/app_state.h"

namespace dock {

DockOverlay::DockOverlay(shell::Shell& shell, platform::Platform& platform, StateBuilder build_state, StateStamp stamp)
    : shell_(shell),
      platform_(platform),
      app_(shell),
      shared_(dock_shared(shell)),
      build_state_(std::move(build_state)),
      stamp_(std::move(stamp)) {}

bool DockOverlay::enabled() {
  // Copied again only once the settings may have changed: this runs on every beat.
  (void)app_.read_if_changed([this](const state::AppStateData& data) {
    on_ = data.config.dock;
    if (autohide_ != data.config.dock_autohide) autohide_ = data.config.dock_autohide;
    hide_taskbar_ = data.config.hide_taskbar;
    if (dir_.native() != data.dir.native()) dir_ = data.dir;
  });
  return on_;
}

void DockOverlay::reset() {
  local_ = {};
  backed_up_.reset();
  taskbar_hidden_at_.reset();
  last_sent_.reset();  // the new page gets the whole state
  built_from_.reset();
}

void DockOverlay::periodic(std::uint64_t tick, const overlay::Input&) {
  if (!hide_taskbar_) taskbar_hidden_at_.reset();
  if (hide_taskbar_ && tick % 2 == 0) rehide_taskbar(tick);
  if (tick % 40 == 1) (void)place_dock_window(shell_, platform_);
  // Both repairs run on the thread that owns the window, which is woken only when one is needed.
  if (tick % 60 == 20 && (desk::drop_target_needs_sharing(shell_, platform_.windows(), kDockIdentity.label) ||
                          !has_noactivate_toolwindow(shell_, platform_.windows(), kDockIdentity.label)))
    shell_.post([&sh = shell_, &pf = platform_] {
      desk::share_drop_target(sh, pf.windows(), kDockIdentity.label);
      set_noactivate_toolwindow(sh, pf.windows(), kDockIdentity.label);
    });
  if (tick % 10 == 1) send_state(tick);
}

void DockOverlay::rehide_taskbar(std::uint64_t tick) {
  auto& windows = platform_.windows();
  // No window shown, made or moved since every taskbar was seen hidden: none is visible now.
  // Read before the look, so that a taskbar shown meanwhile shows as a new count.
  const std::uint64_t generation = windows.desktop_generation();
  if (taskbar_hidden_at_ == generation) return;
  auto bars = find_taskbar_windows(windows);
  std::erase_if(bars, [&](platform::Hwnd bar) { return !windows.is_window_visible(bar); });
  if (bars.empty()) {
    taskbar_hidden_at_ = generation;
    return;
  }
  // Only a taskbar whose state is backed up is hidden, so that the exit can bring it back.
  if (!backed_up(tick)) return;
  for (const auto bar : bars) (void)windows.show_window(bar, platform::ShowCmd::kHide);
}

bool DockOverlay::backed_up(std::uint64_t tick) {
  const std::uint64_t changes = shared_->invalidations();
  if (!backed_up_ || changes != taskbar_changes_ || tick - backup_checked_ >= kBackupRecheck) {
    backed_up_ = taskbar_hidden_backup_exists(dir_);
    backup_checked_ = tick;
    taskbar_changes_ = changes;
  }
  return *backed_up_;
}

void DockOverlay::send_state(std::uint64_t tick) {
  std::optional<DockStamp> stamp;
  if (stamp_) {
    stamp = stamp_();
    if (built_from_ == stamp && tick - built_at_ < kStateFilesRecheck) return;  // the same state again
  }
  auto next = build_state_();
  built_from_ = std::move(stamp);
  built_at_ = tick;
  if (!dock_state_differs(last_sent_, next)) return;
  state::emit_dock_state(shell_, next);
  last_sent_ = std::move(next);
}

std::optional<overlay::Screen> DockOverlay::screen(const overlay::Input&) {
  const DockGeometry g = shared_->geometry();
  zone_ = dock_zone(g);
  if (!zone_) return std::nullopt;
  const auto& p = g.placed;
  const int right = overlay::px(static_cast<double>(p.x) + p.width), bottom = overlay::px(static_cast<double>(p.y) + p.height);
  return overlay::Screen{{p.x, p.y, right, bottom}, p.scale};
}

overlay::Probe DockOverlay::probe(const overlay::Screen&) {
  overlay::Probe probe{dock_cover_points(*zone_)};
  if (const auto primary = desk::primary_display(platform_.monitors())) {
    probe.fullscreen_test = true;
    probe.fullscreen_area = primary->rect;
  } else {
    probe.keep_fullscreen = true;  // no primary monitor: the last result stands
  }
  return probe;
}

overlay::Want DockOverlay::decide(const overlay::Frame& frame) { return dock_step(frame, *zone_, autohide_, local_); }

}  // namespace dock
