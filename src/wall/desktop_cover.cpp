/*
 * Builds one cover object per monitor and offers it each window's rectangle until every cover is
 * settled. A window can change several monitors at once, so the effect on each is noted first and
 * the seen test then runs once for that window. The class keeps the last result together with the
 * count and monitor list it was made from.
 */
#include "wall/desktop_cover.h"

#include <algorithm>

#include "desk/cover.h"

namespace wall {

std::vector<Coverage> cover_monitors(platform::Windows& windows, std::span<const platform::Rect> monitors) {
  std::vector<MonitorCover> covers(monitors.begin(), monitors.end());
  // True at once for an empty monitor list, so no windows are enumerated then.
  const auto settled = [&] { return std::all_of(covers.begin(), covers.end(), [](const auto& c) { return c.settled(); }); };
  if (!settled()) {
    std::vector<char> news(covers.size());
    for (platform::Hwnd h : windows.enum_windows()) {
      const auto r = desk::cover_rect(windows, h);
      if (!r) continue;
      bool any = false;
      for (std::size_t m = 0; m < covers.size(); ++m) {
        news[m] = covers[m].would_change(*r);
        any = any || news[m];
      }
      if (!any || !desk::is_seen_window(windows, h)) continue;
      for (std::size_t m = 0; m < covers.size(); ++m)
        if (news[m]) covers[m].add(*r);
      if (settled()) break;
    }
  }
  std::vector<Coverage> out;
  out.reserve(covers.size());
  for (const auto& c : covers) out.push_back(c.coverage());
  return out;
}

const std::vector<Coverage>& DesktopCover::coverages(platform::Windows& windows, std::uint64_t generation,
                                                     std::span<const platform::Rect> monitors) {
  // walked_at_ is empty before the first call and so differs from any count, which forces the
  // first walk.
  if (walked_at_ != generation || !std::equal(monitors.begin(), monitors.end(), monitors_.begin(), monitors_.end())) {
    coverages_ = cover_monitors(windows, monitors);
    monitors_.assign(monitors.begin(), monitors.end());
    walked_at_ = generation;
    ++walks_;
  }
  return coverages_;
}

}  // namespace wall
