#include "overlay/desktop_walk.h"

namespace overlay {

const std::vector<wall::WindowRect>& DesktopWalk::rects(platform::Windows& windows, std::uint64_t generation) {
  if (walked_at_ != generation) {
    rects_ = wall::visible_window_rects(windows);
    walked_at_ = generation;
    ++walks_;
  }
  return rects_;
}

}  // namespace overlay
