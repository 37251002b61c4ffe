#include "widgets/click_watcher.h"

#include <cstdint>
#include <cstdlib>

#include "state/app_state.h"
#include "wall/desktop.h"
#include "widgets/widget_editor.h"
#include "widgets/widget_zones.h"

namespace widgets {

void ClickWatcher::run(std::stop_token stop) {
  auto& record = state::app_state(env_.shell);
  while (clock_.sleep_for(kClickPoll, stop)) {
    poll();
    // With no widget placed there is nothing to click until a layout is saved.
    if (!record.wait_until(stop, [](const state::AppStateData& d) { return !d.config.widget_layout.empty(); }))
      return;
  }
}

void ClickWatcher::poll() {
  auto& shell = env_.shell;
  auto& platform = env_.platform;
  // Nothing to click while no widget is placed or while the editor is open.
  const bool no_widgets = state::app_state(shell).lock()->config.widget_layout.empty();
  if (no_widgets || shell.has_window(kEditorLabel)) {
    press_ = Press::kIdle;
    return;
  }
  const auto monitor = wall::primary_display(platform.monitors());
  if (!monitor) return;
  const bool down = platform.input().is_key_down(platform::vk::kLButton);
  const auto cursor = wall::get_cursor_pos(platform.input());
  if (!cursor) return;
  const auto now = clock_.monotonic();
  if (down) {
    // The first sample of a press decides.
    if (press_ == Press::kIdle) {
      press_ = wall::is_desktop_at_point(platform.windows(), *cursor) ? Press::kArmed : Press::kBlocked;
      pressed_at_ = now;
      pressed_ = *cursor;
    }
    return;
  }
  const bool armed = press_ == Press::kArmed;
  press_ = Press::kIdle;
  if (armed && is_click(*cursor, now)) hit(*cursor, *monitor, now);
}

bool ClickWatcher::is_click(platform::Point p, std::chrono::nanoseconds now) {
  const std::int64_t moved = std::llabs(std::int64_t{p.x} - pressed_.x) + std::llabs(std::int64_t{p.y} - pressed_.y);
  return moved <= kClickSlop && now - pressed_at_ <= kClickTime &&
         wall::is_desktop_at_point(env_.platform.windows(), p) && (!last_hit_ || now - *last_hit_ >= kClickGuard);
}

void ClickWatcher::hit(platform::Point p, const platform::DisplayMonitor& monitor, std::chrono::nanoseconds now) {
  const double lx = static_cast<double>(std::int64_t{p.x} - monitor.rect.left) / monitor.scale;
  const double ly = static_cast<double>(std::int64_t{p.y} - monitor.rect.top) / monitor.scale;
  const auto kind = widget_zones(env_.shell)->hit(lx, ly);
  if (!kind) return;
  last_hit_ = now;
  run_widget_action(env_, *kind);
}

void widget_click_watcher(ActionEnv env, base::Clock& clock, std::stop_token stop) {
  ClickWatcher(std::move(env), clock).run(stop);
}

}  // namespace widgets
