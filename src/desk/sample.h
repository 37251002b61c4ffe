// The cursor, the left button and the monitors, as the watchers read them.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <vector>

#include "base/clock.h"
#include "platform/platform.h"

namespace desk {

// GetCursorPos: the cursor, or none when it cannot be read.
std::optional<platform::Point> get_cursor_pos(platform::Input& input);

// The monitor the system marks as primary; none when it marks none. The second form looks in a
// list read once.
std::optional<platform::DisplayMonitor> primary_display(platform::Monitors& monitors);
std::optional<platform::DisplayMonitor> primary_display(std::span<const platform::DisplayMonitor> monitors);

// The cursor, the left button, the monitors and the time, as one beat of the watchers' thread
// reads them once for every watcher of that beat.
struct DeskSample {
  std::optional<platform::Point> cursor;  // none when it cannot be read
  bool left_down = false;
  std::vector<platform::DisplayMonitor> monitors;
  std::chrono::nanoseconds at{};  // when it was read, on the clock the watchers tick on
};
DeskSample read_desk(platform::Platform& platform, base::Clock& clock);
// The same with the monitors as already read.
DeskSample read_desk(platform::Platform& platform, base::Clock& clock, std::vector<platform::DisplayMonitor> monitors);

}  // namespace desk
