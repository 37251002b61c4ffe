/*
 * Checks how much of a monitor stays free under open windows and what that means for the
 * wallpaper. A layout's rectangles become windows, these take grid points away, and the number
 * left, together with the flag for one window over the whole monitor, decides the reason and the
 * visible share. A second test adds windows one by one to see when another could still alter the
 * result. The figures rest on 1920 x 1080 pixels with 48 x 27 = 1296 points, 40 pixels apart.
 */
#include <gtest/gtest.h>

#include "wall/coverage.h"

namespace {
using platform::Rect;
using wall::Coverage;
using desk::WindowRect;

struct Layout {
  const char* what;
  Rect monitor;
  std::vector<Rect> windows;
  std::uint32_t uncovered;
  // True needs one window that spans the monitor. Two halves leave no free point either but keep
  // this false, which gives "covered" instead of "fullscreen".
  bool full;
  const char* reason;  // with an assignment, nothing paused, on mains
  // A percentage in steps of five, so a layout can be "visible" with a share of 0: 27 of 1296 is
  // above 0.005, but 0.0208 x 20 = 0.42 rounds down to 0.
  std::uint32_t visible;
};

std::vector<WindowRect> rects(const std::vector<Rect>& rs) {
  std::vector<WindowRect> out;
  for (const auto& r : rs) out.push_back({0x100u + out.size(), r});
  return out;
}

TEST(Coverage, TableOfWindowLayouts) {
  const Rect primary{0, 0, 1920, 1080};
  const Rect left{-1920, 0, 0, 1080};  // a monitor left of the primary one
  // In the corner layout rows 1020 and 1060 and columns 1820, 1860 and 1900 stay free, 2 x 3 = 6
  // points, and 6 / 1296 = 0.0046 is below the 0.005 that counts as visible.
  const Layout cases[] = {
      {"no window", primary, {}, 1296, false, "visible", 100},
      {"all but the leftmost 20 px", primary, {{20, 0, 1920, 1080}}, 0, false, "covered", 0},
      {"all but the leftmost 21 px", primary, {{21, 0, 1920, 1080}}, 27, false, "visible", 0},
      {"a borderless player over the monitor", primary, {{0, 0, 1920, 1080}}, 0, true, "fullscreen", 0},
      {"a window larger than the monitor", primary, {{-8, -8, 1928, 1088}}, 0, true, "fullscreen", 0},
      {"two halves side by side", primary, {{0, 0, 960, 1080}, {960, 0, 1920, 1080}}, 0, false, "covered", 0},
      {"a window on the next monitor only touches the edge", primary, {{1920, 0, 3840, 1080}}, 1296, false, "visible", 100},
      {"the left half", primary, {{0, 0, 960, 1080}}, 648, false, "visible", 50},
      {"six points left free in a corner", primary, {{0, 0, 1920, 1000}, {0, 1000, 1920 - 3 * 40, 1080}}, 6, false, "covered", 0},
      {"a negative origin, half covered", left, {{-1920, 0, -960, 1080}}, 648, false, "visible", 50},
      {"a negative origin, covered by a window of both monitors", left, {{-2000, -10, 100, 1100}}, 0, true, "fullscreen", 0},
      {"a window on the primary monitor leaves the left one free", left, {{0, 0, 1920, 1080}}, 1296, false, "visible", 100},
  };
  for (const auto& c : cases) {
    const auto ws = rects(c.windows);
    const Coverage cov = wall::monitor_coverage(c.monitor, ws);
    EXPECT_EQ(cov.uncovered, c.uncovered) << c.what;
    EXPECT_EQ(cov.full, c.full) << c.what;
    const auto st = wall::wall_status(true, false, false, cov);
    EXPECT_EQ(st.reason, c.reason) << c.what;
    EXPECT_EQ(st.playing, std::string(c.reason) == "visible") << c.what;
    EXPECT_EQ(st.visible, c.visible) << c.what;
  }
}

TEST(Coverage, AWindowIsNewsOnlyWhenItHoldsAFreePointOrCoversTheWholeMonitor) {
  // The points lie at 20, 60, ..., 1900 across and 20, 60, ..., 1060 down; all but the last are
  // covered.
  wall::MonitorCover cover({0, 0, 1920, 1080});
  cover.add({0, 0, 1920, 1040});
  // Right edges are exclusive, so the bottom row is taken from 20 to 1860 and the point at (1900,
  // 1060) stays free.
  cover.add({0, 1040, 1900, 1080});
  ASSERT_EQ(cover.coverage().uncovered, 1u);
  const struct {
    const char* what;
    Rect r;
    bool news;
  } cases[] = {
      {"left and top edges on the free point", {1900, 1060, 1901, 1061}, true},
      {"right and bottom edges on it, which are outside", {1800, 1000, 1900, 1060}, false},
      {"past the monitor's corner", {1850, 1050, 2500, 1500}, true},
      {"a pixel right of it", {1901, 1000, 1920, 1080}, false},
      {"over points already covered", {0, 0, 1899, 1079}, false},
      {"over the whole monitor", {0, 0, 1920, 1080}, true},
      {"on the next monitor", {1920, 0, 3840, 1080}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(cover.would_change(c.r), c.news) << c.what;
  cover.add({1900, 1060, 1901, 1061});
  EXPECT_EQ(cover.coverage().uncovered, 0u);
  EXPECT_FALSE(cover.would_change({1850, 1050, 2500, 1500})) << "nothing free is left";
  EXPECT_TRUE(cover.would_change({-10, -10, 1930, 1090})) << "but no window covered all of it yet";
  cover.add({-10, -10, 1930, 1090});
  // Settled takes both: no free point left and one window over the whole monitor. After that not
  // even a full-size window is news.
  EXPECT_TRUE(cover.settled());
  EXPECT_FALSE(cover.would_change({0, 0, 1920, 1080}));
  EXPECT_EQ(cover.coverage().full, true);
}

TEST(Coverage, VisibleShareInStepsOfFive) {
  EXPECT_EQ(wall::visible_percent(1296), 100u);
  EXPECT_EQ(wall::visible_percent(33), 5u) << "0.0255 x 20 = 0.51";
  EXPECT_EQ(wall::visible_percent(32), 0u) << "0.0247 x 20 = 0.49";
  EXPECT_EQ(wall::visible_percent(0), 0u);
  // 486 of 1296 is 0.375, and 0.375 x 20 = 7.5 goes up to 8 steps of five.
  EXPECT_EQ(wall::visible_percent(1296 * 3 / 8), 40u) << "37.5 % rounds half away from zero";
}

TEST(Coverage, ReasonsInTheirOrder) {
  // 6 and 7 lie on either side of 1296 x 0.005 = 6.48, where "covered" turns into "visible".
  const Coverage free{1296, false}, hidden{6, false}, barely{7, false}, taken{0, true};
  EXPECT_EQ(wall::wall_status(false, true, true, free).reason, "empty") << "no assignment wins over everything";
  EXPECT_EQ(wall::wall_status(true, true, true, free).reason, "paused");
  EXPECT_EQ(wall::wall_status(true, false, true, free).reason, "battery");
  EXPECT_EQ(wall::wall_status(true, false, false, barely).reason, "visible") << "7 of 1296 is at least 0.005";
  EXPECT_EQ(wall::wall_status(true, false, false, hidden).reason, "covered") << "6 of 1296 is less";
  EXPECT_EQ(wall::wall_status(true, false, false, taken).reason, "fullscreen");
  EXPECT_EQ(wall::wall_status(false, false, false, taken).visible, 0u) << "visible is filled for every reason";
}

}  // namespace
