#include "wall/coverage.h"

#include <bit>
#include <cmath>

namespace wall {

Coverage monitor_coverage(const platform::Rect& m, std::span<const desk::WindowRect> windows) {
  const std::int64_t x = m.left, y = m.top, w = m.width(), h = m.height();
  // The sample points: px[k] = x + w(2k+1)/96, py[j] = y + h(2j+1)/54, division toward zero.
  std::int32_t px[kSampleColumns], py[kSampleRows];
  for (int k = 0; k < kSampleColumns; ++k) px[k] = static_cast<std::int32_t>(x + (w * (2 * k + 1)) / (2 * kSampleColumns));
  for (int j = 0; j < kSampleRows; ++j) py[j] = static_cast<std::int32_t>(y + (h * (2 * j + 1)) / (2 * kSampleRows));

  // One bit per column, one word per row. The points of each axis only grow, so a window
  // covers one run of columns and one run of rows.
  std::uint64_t covered[kSampleRows] = {};
  Coverage c;
  for (const auto& win : windows) {
    const platform::Rect& r = win.rect;
    // Overlapping the monitor; a window that only touches an edge does not count.
    if (!(r.left < m.right && m.left < r.right && r.top < m.bottom && m.top < r.bottom)) continue;
    if (r.left <= m.left && r.top <= m.top && r.right >= m.right && r.bottom >= m.bottom) c.full = true;
    int k0 = 0;
    while (k0 < kSampleColumns && px[k0] < r.left) ++k0;
    int k1 = k0;
    while (k1 < kSampleColumns && px[k1] < r.right) ++k1;
    if (k0 == k1) continue;
    int j0 = 0;
    while (j0 < kSampleRows && py[j0] < r.top) ++j0;
    int j1 = j0;
    while (j1 < kSampleRows && py[j1] < r.bottom) ++j1;
    const std::uint64_t bits = ((std::uint64_t{1} << k1) - 1) & ~((std::uint64_t{1} << k0) - 1);
    for (int j = j0; j < j1; ++j) covered[j] |= bits;
  }
  std::uint32_t hit = 0;
  for (auto row : covered) hit += static_cast<std::uint32_t>(std::popcount(row));
  c.uncovered = kSamplePoints - hit;
  return c;
}

std::uint32_t visible_percent(std::uint32_t uncovered) {
  const float share = static_cast<float>(uncovered) / static_cast<float>(kSamplePoints);
  const float steps = std::round(share * 20.0f);
  return steps <= 0.0f ? 0u : static_cast<std::uint32_t>(steps) * 5u;
}

state::WallStatus wall_status(bool assigned, bool paused_all, bool on_battery, const Coverage& c) {
  state::WallStatus s;
  s.visible = visible_percent(c.uncovered);
  s.playing = false;
  const float share = static_cast<float>(c.uncovered) / static_cast<float>(kSamplePoints);
  if (!assigned)
    s.reason = "empty";
  else if (paused_all)
    s.reason = "paused";
  else if (on_battery)
    s.reason = "battery";
  else if (share >= 0.005f) {
    s.reason = "visible";
    s.playing = true;
  } else if (c.full)
    s.reason = "fullscreen";
  else
    s.reason = "covered";
  return s;
}

}  // namespace wall
