#include "isla/watcher.h"

#include "desk/window_handle.h"
#include "isla/window.h"
#include "state/app_state.h"

namespace isla {

IslaOverlay::IslaOverlay(shell::Shell& shell, platform::Platform& platform, IslaState& state)
    : shell_(shell), platform_(platform), state_(state), app_(shell), offset_(isla_top_offset(shell)) {
  set_offset_ = offset_;
}

bool IslaOverlay::enabled() {
  (void)app_.read_if_changed([this](const state::AppStateData& data) {
    on_ = data.config.isla;
    fs_hide_ = data.config.isla_fs_hide;
    set_offset_ = top_offset(isla_style_from(data.config));
  });
  if (on_) return true;
  // An island made for files with the setting off takes the mouse like any other while it lasts.
  return state_.with([](const IslaShared& s) { return s.made_for_files; });
}

bool IslaOverlay::take_reset() { return state_.watch_reset.exchange(false); }

void IslaOverlay::reset() {
  local_ = {};
  state_.with([](IslaShared& s) {
    s.hover = false;
    s.expanded = false;
    s.hold_until.reset();
  });
}

void IslaOverlay::periodic(std::uint64_t tick, const overlay::Input&) {
  // Every 3 s the web view's drop target is spread again, on the thread that owns its windows,
  // when a window of it lacks the target.
  if (tick % 60 != 20 || !desk::drop_target_needs_sharing(shell_, platform_.windows(), kIslaIdentity.label)) return;
  shell_.post([&sh = shell_, &pf = platform_] { desk::share_drop_target(sh, pf.windows(), kIslaIdentity.label); });
}

std::optional<overlay::Screen> IslaOverlay::screen(const overlay::Input& input) {
  const auto m = primary_monitor_rect(input.monitors);
  if (!m) return std::nullopt;
  return overlay::Screen{{m->x, m->y, static_cast<int>(m->x + std::int64_t{m->width}),
                          static_cast<int>(m->y + std::int64_t{m->height})},
                         m->scale};
}

overlay::Probe IslaOverlay::probe(const overlay::Screen& screen) {
  offset_ = set_offset_;
  return overlay::Probe{isla_cover_points(screen), fs_hide_};
}

overlay::Want IslaOverlay::decide(const overlay::Frame& frame) {
  return state_.with([&](IslaShared& shared) { return isla_step(frame, offset_, local_, shared); });
}

}  // namespace isla
