// The visible top-level windows as one walk found them, shared by the cover tests of every
// overlay, and the monitors as the beat last read them, both kept from beat to beat while the
// desktop's change count holds (a monitor or an app bar changed moves it too).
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
  // The monitors at `generation`, read before this call: read again only when it differs from
  // the last reading's.
  const std::vector<platform::DisplayMonitor>& monitors(platform::Monitors& monitors, std::uint64_t generation);

 private:
  std::optional<std::uint64_t> walked_at_;
  std::vector<desk::WindowRect> rects_;
  std::uint64_t walks_ = 0;
  std::optional<std::uint64_t> monitors_at_;
  std::vector<platform::DisplayMonitor> monitors_;
};

}  // namespace overlay
