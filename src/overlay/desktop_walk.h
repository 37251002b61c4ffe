// The visible top-level windows as one walk found them, shared by the cover tests of every
// overlay and kept from beat to beat while the desktop's change count holds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "desk/cover.h"
#include "platform/windows.h"

namespace overlay {

class DesktopWalk {
 public:
  // The visible windows at `generation` (the desktop's change count, read before this call):
  // walked again only when it differs from the last walk's.
  const std::vector<desk::WindowRect>& rects(platform::Windows& windows, std::uint64_t generation);
  // How many walks were made.
  std::uint64_t walks() const { return walks_; }

 private:
  std::optional<std::uint64_t> walked_at_;
  std::vector<desk::WindowRect> rects_;
  std::uint64_t walks_ = 0;
};

}  // namespace overlay
