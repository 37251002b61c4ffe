/*
 * Recognises clicks by sampling the left button and cursor rather than by receiving mouse events.
 * The first sample with the button down arms or blocks the press, and the first sample with it up
 * settles it: an armed press that passes the click test over a zone runs that widget's action.
 * Each poll also returns how closely to watch next, which click_pace turns into a polling pace.
 * The press state lives between polls, so they must come one after another.
 */
#include "widgets/click_watcher.h"

#include <cstdint>
#include <cstdlib>

#include "desk/desktop_chain.h"
#include "desk/sample.h"
#include "state/app_state.h"
#include "widgets/widget_editor.h"
#include "widgets/widget_zones.h"

namespace widgets {

ClickWatcher::ClickWatcher(ActionEnv env, base::Clock& clock)
    : env_(std::move(env)), clock_(clock), app_(env_.shell), zones_(widget_zones(env_.shell)) {}

ClickWatcher::Watch ClickWatcher::poll(const desk::DeskSample* beat) {
  auto& shell = env_.shell;
  auto& platform = env_.platform;
  // Nothing to click while no widget is placed or while the editor is open.
  (void)app_.read_if_changed(
      [this](const state::AppStateData& data) { no_widgets_ = data.config.widget_layout.empty(); });
  const bool no_widgets = no_widgets_;
  // The window lookup is repeated only when the shell's count has moved. The empty optional
  // differs from any count, so the first poll always looks.
  if (const auto changes = shell.window_changes(); changes != window_changes_) {
    window_changes_ = changes;
    editor_open_ = shell.has_window(kEditorLabel);
  }
  // Dropping the press here keeps one begun before the editor opened from being completed as a
  // click later.
  if (no_widgets || editor_open_) {
    press_ = Press::kIdle;
    return Watch::kNothing;
  }
  // Declared outside the branch because `beat` may point into it for the rest of the poll.
  std::optional<desk::DeskSample> own;
  if (!beat) beat = &own.emplace(desk::read_desk(platform, clock_));
  const auto monitor = desk::primary_display(beat->monitors);
  if (!monitor) return Watch::kCursor;
  const bool down = beat->left_down;
  const auto cursor = beat->cursor;
  if (!cursor) return Watch::kCursor;
  const auto now = beat->at;
  if (down) {
    // The first sample of a press decides.
    if (press_ == Press::kIdle) {
      // The verdict holds until release: a press that began on an application window stays blocked
      // even if the cursor is then dragged onto the desktop.
      press_ = desk::is_desktop_at_point(platform.windows(), *cursor) ? Press::kArmed : Press::kBlocked;
      pressed_at_ = now;
      pressed_ = *cursor;
    }
    return press_ == Press::kArmed ? Watch::kClose : Watch::kCursor;
  }
  // The press is cleared before the click is judged, so one release can run at most one action.
  const bool armed = press_ == Press::kArmed;
  press_ = Press::kIdle;
  if (armed && is_click(*cursor, now)) {
    if (auto kind = zone_under(*cursor, *monitor)) {
      last_hit_ = now;
      run_widget_action(env_, *kind);
    }
  }
  return closeness(*cursor, *monitor);
}

ClickWatcher::Watch ClickWatcher::closeness(platform::Point p, const platform::DisplayMonitor& monitor) {
  // The window walk only once the cursor is over a zone.
  if (!zone_under(p, monitor) || !desk::is_desktop_at_point(env_.platform.windows(), p)) return Watch::kCursor;
  return Watch::kClose;
}

// From (100, 100), a release at (105, 103) moved 5 + 3 = 8 pixels and still counts; at (105, 104)
// it moved 9 and does not. Coordinates are widened to 64 bits before subtracting so that the
// difference cannot overflow. The desktop is tested again because a window may have come up since
// the press.
bool ClickWatcher::is_click(platform::Point p, std::chrono::nanoseconds now) {
  const std::int64_t moved = std::llabs(std::int64_t{p.x} - pressed_.x) + std::llabs(std::int64_t{p.y} - pressed_.y);
  return moved <= kClickSlop && now - pressed_at_ <= kClickTime &&
         desk::is_desktop_at_point(env_.platform.windows(), p) && (!last_hit_ || now - *last_hit_ >= kClickGuard);
}

// Zones are matched in scaled units from the monitor's top left corner: at scale 1.5 a cursor 300
// pixels from the left edge is tested at 200.
std::optional<std::string> ClickWatcher::zone_under(platform::Point p, const platform::DisplayMonitor& monitor) {
  const double lx = static_cast<double>(std::int64_t{p.x} - monitor.rect.left) / monitor.scale;
  const double ly = static_cast<double>(std::int64_t{p.y} - monitor.rect.top) / monitor.scale;
  return zones_->hit(lx, ly);
}

base::Pace click_pace(ClickWatcher::Watch watch) {
  switch (watch) {
    case ClickWatcher::Watch::kNothing: return {base::kIdleEvery};
    case ClickWatcher::Watch::kCursor: return {1};
    case ClickWatcher::Watch::kClose: return {1, kClickPoll};
  }
  return {1};
}

}  // namespace widgets
