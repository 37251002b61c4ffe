/*
 * Measures how much of a monitor stays visible under a set of windows, and turns that into a
 * playback status. MonitorCover keeps one bit per sample point; add sets the bits a window holds
 * and updates the count and the box around the free points, while would_change asks the same
 * question without altering anything. Both find a window's points through runs and column_bits.
 * wall_status then reads the finished Coverage together with the settings.
 */
#include "wall/coverage.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace wall {

MonitorCover::MonitorCover(const platform::Rect& m) : m_(m) {
  // Works in 64 bits so that the products below can't overflow. On a 1920 x 1080 monitor at 0, 0
  // the columns lie at 20, 60 up to 1900 and the rows at 20, 60 up to 1060.
  const std::int64_t x = m.left, y = m.top, w = m.width(), h = m.height();
  // The sample points: px[k] = x + w(2k+1)/96, py[j] = y + h(2j+1)/54, division toward zero.
  for (int k = 0; k < kSampleColumns; ++k) px_[k] = static_cast<std::int32_t>(x + (w * (2 * k + 1)) / (2 * kSampleColumns));
  for (int j = 0; j < kSampleRows; ++j) py_[j] = static_cast<std::int32_t>(y + (h * (2 * j + 1)) / (2 * kSampleRows));
  if (w > 0) columns_per_pixel_ = static_cast<float>(kSampleColumns) / static_cast<float>(w);
  if (h > 0) rows_per_pixel_ = static_cast<float>(kSampleRows) / static_cast<float>(h);
  find_free_box();
}

void MonitorCover::find_free_box() {
  // A row uses the low 48 bits of its word; without the mask the inverted upper 16 would pass for
  // free columns.
  constexpr std::uint64_t kAllColumns = (std::uint64_t{1} << kSampleColumns) - 1;
  std::uint64_t columns = 0;
  int j0 = kSampleRows, j1 = 0;
  for (int j = 0; j < kSampleRows; ++j)
    if (const std::uint64_t free = ~covered_[j] & kAllColumns) {
      columns |= free;
      j0 = std::min(j0, j);
      j1 = j + 1;
    }
  // With no free point the bit scan below would index past px_. would_change returns on the full
  // count before it reads the empty box.
  if (!columns) {
    free_box_ = {};
    return;
  }
  const int k0 = std::countr_zero(columns), k1 = 64 - std::countl_zero(columns);
  // Both edges are sample points that belong to the box, unlike a window's right and bottom edges.
  free_box_ = {px_[k0], py_[j0], px_[k1 - 1], py_[j1 - 1]};
}

bool MonitorCover::overlaps(const platform::Rect& r) const {
  // A window that only touches an edge does not count.
  return r.left < m_.right && m_.left < r.right && r.top < m_.bottom && m_.top < r.bottom;
}

bool MonitorCover::contains_monitor(const platform::Rect& r) const {
  return r.left <= m_.left && r.top <= m_.top && r.right >= m_.right && r.bottom >= m_.bottom;
}

namespace {

// The first of `n` growing points, spread evenly from `origin` with `per_pixel` points to a
// pixel, at or after `v`; `n` when none is. Guessed from the spacing, then set right by the
// points themselves.
int first_at_or_after(const std::int32_t* p, int n, int origin, float per_pixel, int v) {
  // These two exits leave p[0] < v <= p[n - 1], which is what stops both loops inside the array.
  if (v <= p[0]) return 0;
  if (v > p[n - 1]) return n;
  // With points at 20, 60, 100 and 0.025 points per pixel, v = 100 guesses 2.5, cut to 2, and p[2]
  // = 100 is already right.
  int k = std::clamp(static_cast<int>(static_cast<float>(v - origin) * per_pixel), 0, n - 1);
  while (k > 0 && p[k - 1] >= v) --k;
  while (p[k] < v) ++k;
  return k;
}

}  // namespace

bool MonitorCover::runs(const platform::Rect& r, int& k0, int& k1, int& j0, int& j1) const {
  k0 = first_at_or_after(px_, kSampleColumns, m_.left, columns_per_pixel_, r.left);
  // The first point at or after the right edge ends the run, so a point exactly on that edge is
  // not held: a window from 0 to 100 holds the points 20 and 60.
  k1 = first_at_or_after(px_, kSampleColumns, m_.left, columns_per_pixel_, r.right);
  j0 = first_at_or_after(py_, kSampleRows, m_.top, rows_per_pixel_, r.top);
  j1 = first_at_or_after(py_, kSampleRows, m_.top, rows_per_pixel_, r.bottom);
  return k0 < k1 && j0 < j1;
}

namespace {
std::uint64_t column_bits(int k0, int k1) {
  // column_bits(2, 5) is 11111 without 00011, so 11100 in binary. k1 is at most 48, which keeps
  // the shift below the word's 64 bits.
  return ((std::uint64_t{1} << k1) - 1) & ~((std::uint64_t{1} << k0) - 1);
}
}  // namespace

bool MonitorCover::would_change(const platform::Rect& r) const {
  if (settled() || !overlaps(r)) return false;
  if (contains_monitor(r)) return !full_ || hit_ < kSamplePoints;
  // With every point covered, only a window over all of the monitor is news.
  if (hit_ == kSamplePoints) return false;
  // A cheap way out before the search. The left test is strict and the right one is not, because
  // the box includes its edges and a window excludes its right and bottom ones.
  if (r.left > free_box_.right || r.right <= free_box_.left || r.top > free_box_.bottom || r.bottom <= free_box_.top)
    return false;
  int k0, k1, j0, j1;
  if (!runs(r, k0, k1, j0, j1)) return false;
  const std::uint64_t bits = column_bits(k0, k1);
  for (int j = j0; j < j1; ++j)
    if ((covered_[j] & bits) != bits) return true;
  return false;
}

void MonitorCover::add(const platform::Rect& r) {
  if (!overlaps(r)) return;
  if (contains_monitor(r)) full_ = true;
  int k0, k1, j0, j1;
  if (!runs(r, k0, k1, j0, j1)) return;
  const std::uint64_t bits = column_bits(k0, k1);
  for (int j = j0; j < j1; ++j) {
    // Counts just the bits not yet set, so it must run before the OR; overlapping windows then
    // count a point once.
    hit_ += static_cast<std::uint32_t>(std::popcount(bits & ~covered_[j]));
    covered_[j] |= bits;
  }
  find_free_box();
}

Coverage monitor_coverage(const platform::Rect& m, std::span<const desk::WindowRect> windows) {
  MonitorCover cover(m);
  for (const auto& w : windows) cover.add(w.rect);
  return cover.coverage();
}

std::uint32_t visible_percent(std::uint32_t uncovered) {
  const float share = static_cast<float>(uncovered) / static_cast<float>(kSamplePoints);
  // Steps of 5 %: 32 free points of 1296 round to 0, 33 to 5.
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
    // The threshold is 6.48 points, so 7 free points play, although `visible` still says 0 there.
    s.reason = "visible";
    s.playing = true;
  } else if (c.full)
    s.reason = "fullscreen";
  else
    s.reason = "covered";
  return s;
}

}  // namespace wall
