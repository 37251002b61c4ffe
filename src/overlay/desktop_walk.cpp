#include "overlay/desktop_walk.h"

namespace overlay {

const std::vector<desk::WindowRect>& DesktopWalk::rects(platform::Windows& windows, std::uint64_t generation) {
  if (walked_at_ != generation) {
    rects_ = desk::visible_window_rects(windows);
    walked_at_ = generation;
    ++walks_;
  }
  return rects_;
}

}  // namespace overlay
