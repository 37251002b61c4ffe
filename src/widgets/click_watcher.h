// The desktop widgets' click watcher. The widgets are drawn behind the desktop icons and never
// get the mouse, so a thread polls the left button and the cursor every 40 ms and turns a short
// click on the bare desktop inside a widget's zone into that widget's action.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <utility>

#include "base/clock.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "widgets/click_actions.h"

namespace widgets {

inline constexpr std::chrono::milliseconds kClickPoll{40};
// A click: released within this many physical pixels (across plus down) of the press...
inline constexpr int kClickSlop = 8;
// ...and this soon after it.
inline constexpr std::chrono::milliseconds kClickTime{600};
// A click this soon after the last one that hit a widget is ignored.
inline constexpr std::chrono::seconds kClickGuard{2};

class ClickWatcher {
 public:
  ClickWatcher(ActionEnv env, base::Clock& clock) : env_(std::move(env)), clock_(clock) {}

  // Polls every 40 ms of the clock until `stop` is requested; while no widget is placed it waits
  // for a layout instead.
  void run(std::stop_token stop);
  // One poll at once: the loop's body.
  void poll();

 private:
  enum class Press { kIdle, kArmed, kBlocked };

  bool is_click(platform::Point p, std::chrono::nanoseconds now);
  void hit(platform::Point p, const platform::DisplayMonitor& monitor, std::chrono::nanoseconds now);

  ActionEnv env_;
  base::Clock& clock_;
  Press press_ = Press::kIdle;
  std::chrono::nanoseconds pressed_at_{0};
  platform::Point pressed_{};
  std::optional<std::chrono::nanoseconds> last_hit_;
};

// The thread body set-up starts.
void widget_click_watcher(ActionEnv env, base::Clock& clock, std::stop_token stop);

}  // namespace widgets
