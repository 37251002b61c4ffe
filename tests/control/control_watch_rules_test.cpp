// The control centre's watcher rules: the window's origin, the zone test with its margins, the
// reveal strip, the cover points, and the timings of the reveal and of the window hidden over a
// full-screen application.
#include <gtest/gtest.h>

#include <cmath>

#include "control/control_watch_rules.h"

namespace {
using namespace std::chrono_literals;
using control::ControlOrigin;
using control::HitRect;
using platform::Point;

// Checks the placement and visibility rules as plain functions, with no window and no real clock.
// The geometry tests feed in monitors, zones and cursor positions and probe both sides of each
// edge, since scaling and rounding can move an edge by a pixel. The ControlStep tests then run
// control_step frame by frame, 50 ms apart. Each result's visibility is handed to the next frame,
// and the dwell timers live in a state object kept between calls, so the order and number of steps
// matter.
TEST(ControlRules, TheWindowMeetsTheMonitorsTopRightCorner) {
  struct Case {
    control::Monitor monitor;
    ControlOrigin origin;
  };
  // The left edge is the monitor's right edge less the rounded scaled width, and the top is the
  // monitor's own top. The third monitor ends at -1280 + 1280 = 0 and 380 x 1.5 = 570, so the
  // window starts at -570.
  const Case cases[] = {
      {{0, 0, 1920, 1080, 1.0}, {1540, 0, 1.0}},
      {{0, 0, 2560, 1440, 1.25}, {2085, 0, 1.25}},  // 380 x 1.25 = 475
      {{-1280, -200, 1280, 1024, 1.5}, {-570, -200, 1.5}},
      {{0, 0, 1366, 768, 1.0 / 3.0}, {1239, 0, 1.0 / 3.0}},  // 126.67 rounds to 127
      {{0, 0, 1000, 800, 1.25 + 0.0025}, {524, 0, 1.2525}},  // 475.95 rounds to 476
  };
  for (const auto& c : cases) EXPECT_EQ(control::control_origin(c.monitor), c.origin) << c.monitor.width;
}

TEST(ControlRules, ZoneTestWidensEveryEdgeAndTheTopTwice) {
  const HitRect pill{40, 6, 150, 28};
  const ControlOrigin at1{1000, 0, 1.0}, at2{1000, 100, 2.0};
  struct Case {
    const char* what;
    HitRect rect;
    Point cursor;
    ControlOrigin origin;
    double margin;
    bool in;
  };
  // At scale 1 the left limit is 1000 + 40 - 4 = 1036 and the right one 1000 + 40 + 150 + 4 =
  // 1194, both inclusive. The top takes the margin twice, 6 - 4 - 4 = -2, and the bottom once, 6 +
  // 28 + 4 = 38. The margin scales too: 1000 + (40 - 4) x 2 = 1072. A zone without width matches
  // nothing even with a margin, whereas one without height still matches as a line.
  const Case cases[] = {
      {"left column", pill, {1036, 20}, at1, 4, true},
      {"one left of it", pill, {1035, 20}, at1, 4, false},
      {"right column", pill, {1194, 20}, at1, 4, true},
      {"one right of it", pill, {1195, 20}, at1, 4, false},
      {"top row, above the screen", pill, {1100, -2}, at1, 4, true},
      {"one above it", pill, {1100, -3}, at1, 4, false},
      {"bottom row", pill, {1100, 38}, at1, 4, true},
      {"one below it", pill, {1100, 39}, at1, 4, false},
      {"scale 2: left column", pill, {1072, 150}, at2, 4, true},
      {"scale 2: one left", pill, {1071, 150}, at2, 4, false},
      {"scale 2: top row", pill, {1100, 96}, at2, 4, true},  // 100 + (6 - 4) * 2 - 8
      {"scale 2: one above", pill, {1100, 95}, at2, 4, false},
      {"no width, any height", {40, 6, 0, 500}, {1040, 20}, at1, 4, false},
      {"width not a number", {40, 6, std::nan(""), 28}, {1040, 20}, at1, 4, false},
      {"zero height is a line", {40, 6, 150, 0}, {1100, 6}, at1, 0, true},
      {"panel margin 6", {8, 42, 344, 400}, {1002, 30}, at1, 6, true},
      {"panel margin 6, one above", {8, 42, 344, 400}, {1002, 29}, at1, 6, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(control::control_zone_contains(c.rect, c.cursor.x, c.cursor.y, c.origin, c.margin), c.in) << c.what;
}

TEST(ControlRules, RevealStripAlongTheTopOfTheRightHalf) {
  const overlay::Screen s1{{0, 0, 1920, 1080}, 1.0}, s15{{0, 0, 2880, 1620}, 1.5};
  // The origins come to 1540 and 2310, and the strip is measured from them, so it reaches to the
  // left of the window itself.
  const ControlOrigin o1 = control::control_origin({0, 0, 1920, 1080, 1.0});
  const ControlOrigin o15 = control::control_origin({0, 0, 2880, 1620, 1.5});
  struct Case {
    const char* what;
    const overlay::Screen& screen;
    const ControlOrigin& origin;
    Point cursor;
    bool in;
  };
  // The strip begins 350 scaled pixels left of the origin: 1540 - 350 = 1190, and 2310 - 525 =
  // 1785. It ends 328 to the right: 1540 + 328 = 1868, and 2310 + 492 = 2802. The depth of 3
  // scales to 4.5, so row 4 is in and row 5 is out. A cursor far above the screen still counts.
  const Case cases[] = {
      {"first column", s1, o1, {1190, 0}, true},
      {"one left of it", s1, o1, {1189, 0}, false},
      {"last column", s1, o1, {1868, 0}, true},
      {"one right of it", s1, o1, {1869, 0}, false},
      {"third row", s1, o1, {1500, 3}, true},
      {"fourth row", s1, o1, {1500, 4}, false},
      {"above the screen", s1, o1, {1500, -500}, true},
      {"150 %: first column", s15, o15, {1785, 0}, true},
      {"150 %: one left", s15, o15, {1784, 0}, false},
      {"150 %: last column", s15, o15, {2802, 4}, true},
      {"150 %: one right", s15, o15, {2803, 4}, false},
      {"150 %: fifth row", s15, o15, {2000, 5}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(control::in_reveal_strip(c.screen, c.origin, c.cursor), c.in) << c.what;
}

TEST(ControlRules, ThreePointsOnThePillsMiddleLine) {
  // The points lie at 20, 50 and 80 percent of the width: 1540 + 40 + 30 = 1610, then 1655 and
  // 1700, at half height, 6 + 14 = 20.
  EXPECT_EQ(control::control_cover_points({40, 6, 150, 28}, {1540, 0, 1.0}),
            (std::vector<Point>{{1610, 20}, {1655, 20}, {1700, 20}}));
  // Fractions are dropped: 2085 + 70 x 1.25 = 2172.5 gives 2172, and 2228.75 gives 2228.
  EXPECT_EQ(control::control_cover_points({40, 6, 150, 28}, {2085, 10, 1.25}),
            (std::vector<Point>{{2172, 35}, {2228, 35}, {2285, 35}}));
  // An empty zone yields no points, so there is nothing to test for cover.
  EXPECT_TRUE(control::control_cover_points({}, {1540, 0, 1.0}).empty());
}

// A window on a 1920 x 1080 monitor at scale 1 with the pill at its usual place.
class ControlStep : public ::testing::Test {
 protected:
  // Time moves on after the step, so the first call of a run marks 0 ms and the nth call (n - 1) x
  // 50 ms. The visibility is stored because the next frame must report what is on screen.
  overlay::Want step(std::optional<Point> cursor, bool covered = false, bool fullscreen = false) {
    overlay::Frame f;
    f.now = now;
    f.screen = {{0, 0, 1920, 1080}, 1.0};
    f.cursor = cursor;
    f.covered = covered;
    f.fullscreen = fullscreen;
    f.shown = shown;
    const auto want = control::control_step(f, zones, origin, local);
    shown = want.visible;
    now += 50ms;
    return want;
  }

  control::Zones zones{{40, 6, 150, 28}, std::nullopt};
  const ControlOrigin origin{1540, 0, 1.0};
  control::ControlWatch local;
  std::optional<bool> shown;
  overlay::Instant now{};
  // kStrip lies in the reveal strip (1190 to 1868) but left of the window, so it can start a
  // reveal without hovering the pill.
  static constexpr Point kPill{1600, 20}, kStrip{1300, 0}, kAway{200, 500};
};

TEST_F(ControlStep, ShownAndClickThroughUnlessHovered) {
  auto w = step(kAway);
  EXPECT_TRUE(w.visible);
  EXPECT_FALSE(w.hover);
  EXPECT_TRUE(w.click_through);
  w = step(kPill);
  EXPECT_TRUE(w.hover);
  EXPECT_FALSE(w.click_through);
  // The open panel counts too, with its own margin.
  zones.panel = HitRect{8, 42, 344, 400};
  // The panel starts at 1540 + 8 = 1548 and covers rows 42 to 442, so this point is far below the
  // pill and hovers through the panel alone.
  EXPECT_TRUE(step(Point{1548, 300}).hover);
  zones.panel.reset();
  EXPECT_FALSE(step(Point{1548, 300}).hover);
  EXPECT_FALSE(step(std::nullopt).hover);
}

TEST_F(ControlStep, CoveredPillIsTuckedAwayAndTheStripRevealsIt) {
  step(kAway);
  EXPECT_FALSE(step(kAway, true).visible);
  // Over a tucked-away pill the cursor does not hover.
  auto w = step(kPill, true);
  EXPECT_FALSE(w.visible);
  EXPECT_FALSE(w.hover);
  // 100 ms in the strip is not enough; 150 ms is.
  step(kStrip, true);
  step(kStrip, true);
  // The first strip step starts the dwell at 0 ms, which puts this third one at 100 ms.
  EXPECT_FALSE(step(kStrip, true).visible);  // 100 ms
  EXPECT_TRUE(step(kStrip, true).visible);   // 150 ms
  // Hovering the shown pill keeps it revealed; leaving both, it stays 800 ms.
  EXPECT_TRUE(step(kPill, true).hover);
  // Counted from the hover step before the loop: i = 0 is 50 ms after it and i = 14 is 750 ms.
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(step(kAway, true).visible) << i;  // up to 750 ms
  EXPECT_FALSE(step(kAway, true).visible);                                  // 800 ms
}

TEST_F(ControlStep, FullScreenHidesTheWindowUntilADwellOf400Ms) {
  step(kAway);
  auto w = step(kAway, false, true);
  EXPECT_FALSE(w.visible);
  // Visible speaks of the pill and hidden of the whole window. A covered pill clears the first
  // alone, while a full-screen application also sets the second.
  EXPECT_TRUE(w.hidden);
  // The dwell starts with the first of these steps, so the eighth is at 350 ms. Merely covered,
  // the pill would have been revealed at 150 ms.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(step(kStrip, false, true).hidden) << i;  // up to 350 ms
  w = step(kStrip, false, true);                                                   // 400 ms
  EXPECT_TRUE(w.visible);
  EXPECT_FALSE(w.hidden);
}

TEST_F(ControlStep, CoveredThenFullScreenHidesTheWindowToo) {
  step(kAway);
  auto w = step(kAway, true);
  EXPECT_FALSE(w.visible);
  EXPECT_FALSE(w.hidden);
  EXPECT_TRUE(step(kAway, true, true).hidden);
  // The full-screen application goes; the covered pill stays tucked away and the window stays
  // hidden until the pill is visible again.
  EXPECT_TRUE(step(kAway, true).hidden);
  w = step(kAway);
  EXPECT_TRUE(w.visible);
  EXPECT_FALSE(w.hidden);
}

}  // namespace
