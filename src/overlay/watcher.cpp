#include "overlay/watcher.h"

#include <climits>
#include <cmath>

#include "desk/cover.h"
#include "desk/sample.h"
#include "desk/window_handle.h"
#include "state/events.h"

namespace overlay {

int px(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

int px_round(double v) { return px(std::round(v)); }

bool DelayedHide::step(const Frame& f, bool visible, std::chrono::nanoseconds delay) {
  if (f.shown != visible) {
    hide_at_.reset();
    if (visible)
      hidden_ = false;
    else if (f.fullscreen)
      hide_at_ = f.now + delay;
  }
  if (hide_at_ && f.now >= *hide_at_) {
    hidden_ = true;
    hide_at_.reset();
  }
  return hidden_;
}

Watcher::Watcher(Identity id, Overlay& overlay, shell::Shell& shell, platform::Platform& platform, base::Clock& clock,
                 Schedule schedule)
    : id_(id), schedule_(schedule), overlay_(overlay), shell_(shell), platform_(platform), clock_(clock) {}

base::Pace tick_watchers(std::span<Watcher* const> watchers) {
  std::optional<Input> input;
  return tick_watchers(watchers, input);
}

base::Pace tick_watchers(std::span<Watcher* const> watchers, std::optional<Input>& input) {
  bool any = false;
  for (Watcher* w : watchers) any = w->tick(input) || any;
  // Every watcher has just seen its window gone, so each starts afresh once one is made.
  return {any ? 1u : base::kIdleEvery};
}

bool Watcher::tick() {
  std::optional<Input> input;
  return tick(input);
}

bool Watcher::tick(std::optional<Input>& input) {
  const bool on = overlay_.enabled();
  ++tick_;
  // The handle is looked up again only once a window was made or destroyed.
  if (const auto changes = shell_.window_changes(); changes != window_changes_) {
    window_changes_ = changes;
    handle_ = desk::window_hwnd(shell_, id_.label);
  }
  const platform::Hwnd own = handle_;
  if (!own) {
    shown_.reset();
    return false;
  }
  if (!on) return true;
  // A window made anew, like an asked-for reset, starts from nothing known.
  const bool anew = window_ && own != window_;
  if (overlay_.take_reset() || anew) fresh_start(!anew);
  window_ = own;
  if (!input) {
    // Read before the monitors: a change made meanwhile shows as a new count on the next beat.
    const std::uint64_t generation = platform_.windows().desktop_generation();
    DesktopWalk& walk = shared_walk_ ? *shared_walk_ : own_walk_;
    input = desk::read_desk(platform_, clock_, walk.monitors(platform_.monitors(), generation));
  }
  overlay_.periodic(tick_, *input);
  const auto screen = overlay_.screen(*input);
  if (!screen) return true;
  Frame f;
  f.tick = tick_;
  f.probed = tick_ % kProbeEvery == schedule_.probe_phase;
  if (f.probed) probe(*screen, own);
  f.now = input->at;
  f.screen = *screen;
  f.cursor = input->cursor;
  f.left_down = input->left_down;
  f.covered = covered_;
  f.fullscreen = fullscreen_;
  f.shown = shown_;
  f.hovering = hovering_;
  apply(overlay_.decide(f));
  if (schedule_.resend_every && tick_ % schedule_.resend_every == schedule_.resend_phase && shown_)
    state::emit_flag(shell_, id_.label, id_.visible_event, *shown_);
  return true;
}

void Watcher::fresh_start(bool same_window) {
  click_through_.reset();
  shown_.reset();
  hovering_ = false;
  // A window this engine hid stays known as hidden, so that it is shown again when the fresh
  // rules want it shown; a new window was never hidden.
  if (!same_window) hidden_ = false;
  overlay_.reset();
}

void Watcher::probe(const Screen& screen, platform::Hwnd own) {
  Probe p = overlay_.probe(screen);
  platform::Windows& windows = platform_.windows();
  DesktopWalk& walk = shared_walk_ ? *shared_walk_ : own_walk_;
  // Read before the walk: a change made while it runs shows as a new count on the next probe.
  const std::uint64_t generation = windows.desktop_generation();
  if (CoverAsked asked{generation, own, std::move(p.points)}; asked != cover_asked_) {
    covered_ = !asked.points.empty() && desk::points_covered(walk.rects(windows, generation), asked.points, own);
    cover_asked_ = std::move(asked);
  }
  if (p.keep_fullscreen) return;
  if (FullscreenAsked asked{generation, own, p.fullscreen_test, p.fullscreen_area.value_or(screen.rect)};
      asked != fullscreen_asked_) {
    fullscreen_ =
        asked.test && desk::fullscreen_app_covers(windows, walk.rects(windows, generation), asked.area, own);
    fullscreen_asked_ = asked;
  }
}

void Watcher::apply(const Want& want) {
  if (want.hover != hovering_) {
    state::emit_flag(shell_, id_.label, id_.hover_event, want.hover);
    hovering_ = want.hover;
  }
  // A call that fails is tried again on the next tick.
  if (click_through_ != want.click_through && shell_.set_ignore_cursor_events(id_.label, want.click_through))
    click_through_ = want.click_through;
  if (hidden_ && !want.hidden && shell_.show(id_.label)) {
    (void)shell_.set_always_on_top(id_.label, true);
    hidden_ = false;
  }
  // Visible is not reported while the window is still hidden.
  if (shown_ != want.visible && !(want.visible && hidden_)) {
    state::emit_flag(shell_, id_.label, id_.visible_event, want.visible);
    shown_ = want.visible;
  }
  if (!hidden_ && want.hidden && shell_.hide(id_.label)) hidden_ = true;
}

}  // namespace overlay
