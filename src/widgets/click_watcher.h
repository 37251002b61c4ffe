// The desktop widgets' click watcher. The widgets are drawn behind the desktop icons and never
// get the mouse, so the watchers' thread polls the left button and the cursor and turns a short
// click on the bare desktop inside a widget's zone into that widget's action. It polls every 40 ms
// while the cursor rests over a zone on the bare desktop or a press there is under way; elsewhere
// the overlays' 50 ms beat serves, and with no widget placed only the idle beats.
#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include "base/clock.h"
#include "base/pulse.h"
#include "desk/sample.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "state/app_state.h"
#include "widgets/click_actions.h"
#include "widgets/widget_zones.h"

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
  ClickWatcher(ActionEnv env, base::Clock& clock);

  // How closely the next poll is wanted.
  enum class Watch {
    kNothing,  // no widget placed, or the editor open: nothing can be clicked
    kCursor,   // the cursor is away from every zone
    kClose,    // the cursor over a zone on the bare desktop, or a press there under way: 40 ms
  };
  // One poll: a press or release seen and, on a click, the widget's action. `beat` is the input
  // the overlays' watchers read on this beat, when they did; else the poll reads its own.
  Watch poll(const desk::DeskSample* beat = nullptr);

 private:
  enum class Press { kIdle, kArmed, kBlocked };

  bool is_click(platform::Point p, std::chrono::nanoseconds now);
  std::optional<std::string> zone_under(platform::Point p, const platform::DisplayMonitor& monitor);
  Watch closeness(platform::Point p, const platform::DisplayMonitor& monitor);

  ActionEnv env_;
  base::Clock& clock_;
  state::AppStateRef app_;
  std::shared_ptr<WidgetZones> zones_;
  // Whether the editor is open, as of the shell's count of window changes.
  std::optional<std::uint64_t> window_changes_;
  bool editor_open_ = false;
  bool no_widgets_ = true;  // read again once the settings may have changed
  Press press_ = Press::kIdle;
  std::chrono::nanoseconds pressed_at_{0};
  platform::Point pressed_{};
  std::optional<std::chrono::nanoseconds> last_hit_;
};

// The pace on the watchers' thread that a poll's answer asks for.
base::Pace click_pace(ClickWatcher::Watch watch);

}  // namespace widgets
