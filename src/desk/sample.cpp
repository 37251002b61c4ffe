/*
 * Reads what one beat of the watchers needs. The forms without a monitor list enumerate the
 * monitors and pass them to the forms that take one.
 */
#include "desk/sample.h"

namespace desk {

std::optional<platform::Point> get_cursor_pos(platform::Input& input) { return input.get_cursor_pos(); }

std::optional<platform::DisplayMonitor> primary_display(platform::Monitors& monitors) {
  return primary_display(monitors.enum_display_monitors());
}

std::optional<platform::DisplayMonitor> primary_display(std::span<const platform::DisplayMonitor> monitors) {
  for (const auto& m : monitors)
    if (m.primary) return m;
  return std::nullopt;
}

DeskSample read_desk(platform::Platform& platform, base::Clock& clock) {
  return read_desk(platform, clock, platform.monitors().enum_display_monitors());
}

DeskSample read_desk(platform::Platform& platform, base::Clock& clock, std::vector<platform::DisplayMonitor> monitors) {
  // Braced initialisers run left to right, so the time is taken last, after the cursor and the
  // button are read.
  return {get_cursor_pos(platform.input()), platform.input().is_key_down(platform::vk::kLButton), std::move(monitors),
          clock.monotonic()};
}

}  // namespace desk
