// The coverage of every monitor by the windows someone can see, from one walk of the top-level
// windows, and kept from tick to tick while the desktop's change count and the monitors hold.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/windows.h"
#include "wall/coverage.h"

namespace wall {

// One walk: a window is read by its rectangle first, and its other tests are asked only when
// that rectangle would change a monitor's coverage; the walk ends once no window can.
std::vector<Coverage> cover_monitors(platform::Windows& windows, std::span<const platform::Rect> monitors);

class DesktopCover {
 public:
  // The coverage of each of `monitors` at `generation` (the desktop's change count, read before
  // this call): walked again only when it or the monitors differ from the last walk's.
  const std::vector<Coverage>& coverages(platform::Windows& windows, std::uint64_t generation,
                                         std::span<const platform::Rect> monitors);
  // How many walks were made.
  std::uint64_t walks() const { return walks_; }

 private:
  std::optional<std::uint64_t> walked_at_;
  std::vector<platform::Rect> monitors_;
  std::vector<Coverage> coverages_;
  std::uint64_t walks_ = 0;
};

}  // namespace wall
