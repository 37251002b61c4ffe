/*
 * Keeps the window and monitor lists, each with the generation it was read at, and hands them out
 * by reference; a later reread changes what that reference shows.
 */
#include "overlay/desktop_walk.h"

namespace overlay {

const std::vector<desk::WindowRect>& DesktopWalk::rects(platform::Windows& windows, std::uint64_t generation) {
  // Empty before the first walk, which differs even from generation 0.
  if (walked_at_ != generation) {
    rects_ = desk::visible_window_rects(windows);
    walked_at_ = generation;
    ++walks_;
  }
  return rects_;
}

const std::vector<platform::DisplayMonitor>& DesktopWalk::monitors(platform::Monitors& monitors,
                                                                   std::uint64_t generation) {
  if (monitors_at_ != generation) {
    monitors_ = monitors.enum_display_monitors();
    monitors_at_ = generation;
  }
  return monitors_;
}

}  // namespace overlay
