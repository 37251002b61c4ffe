// The menu bar's watcher rules as pure functions: the zone test, the reveal strip, the cover
// points and the tick rules over time.
#include <gtest/gtest.h>

#include "menubar/watch_rules.h"

namespace {
using base::HitRect;
using menubar::MenuBarWatch;
using menubar::MenuBarZones;
using overlay::Frame;
using overlay::Screen;
using namespace std::chrono_literals;

TEST(MenuBarZone, ContainsTheCursorWithItsMarginAndTwoPixelsMoreAtTheTop) {
  struct Case {
    HitRect r;
    int x, y;
    menubar::MonitorOrigin m;
    double margin;
    bool in;
  };
  const HitRect bar{8, 6, 300, 28};
  const Case cases[] = {
      {bar, 100, 20, {0, 0, 1}, 4, true},
      {bar, 4, 20, {0, 0, 1}, 4, true},     // the left margin, inclusive
      {bar, 3, 20, {0, 0, 1}, 4, false},
      {bar, 312, 20, {0, 0, 1}, 4, true},   // the right margin
      {bar, 313, 20, {0, 0, 1}, 4, false},
      {bar, 100, 0, {0, 0, 1}, 4, true},    // 2 above the top margin at 2
      {bar, 100, -1, {0, 0, 1}, 4, false},
      {bar, 100, 38, {0, 0, 1}, 4, true},   // the bottom margin
      {bar, 100, 39, {0, 0, 1}, 4, false},
      {bar, 15, 20, {0, 0, 1.5}, 4, true},  // (8 - 4) * 1.5 = 6
      {bar, 5, 20, {0, 0, 1.5}, 4, false},
      {bar, 100 - 1920, 20, {-1920, 0, 1}, 4, true},  // a monitor left of the origin
      {{8, 6, 0, 28}, 10, 20, {0, 0, 1}, 4, false},   // no width: never
      {{8, 6, 300, 0}, 100, 10, {0, 0, 1}, 4, true},  // no height: still the margins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " at " + std::to_string(c.m.scale));
    EXPECT_EQ(menubar::menubar_zone_contains(c.r, c.x, c.y, c.m, c.margin), c.in);
  }
}

TEST(MenuBarZone, RevealStripIsTheTopEdgeOfTheLeftHalf) {
  struct Case {
    double scale;
    int x, y;
    bool in;
  };
  const Case cases[] = {
      {1.0, 0, 3, true},      {1.0, 0, 4, false},    {1.0, 730, 0, true},  {1.0, 731, 0, false},
      {1.0, 10, -50, true},   // no lower bound above the edge
      {1.5, 0, 4, true},      {1.5, 0, 5, false},    {1.5, 615, 0, true},  {1.5, 616, 0, false},
      {0.5, 0, 2, true},      {0.5, 0, 3, false},    {1.0, -1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " at " + std::to_string(c.scale));
    EXPECT_EQ(menubar::in_reveal_strip(Screen{{0, 0, 1920, 1080}, c.scale}, {c.x, c.y}), c.in);
  }
}

TEST(MenuBarZone, CoverPointsLieOnTheBarsMiddleLine) {
  const Screen screen{{100, 50, 2020, 1130}, 1.5};
  const auto points = menubar::bar_cover_points({8, 6, 400, 28}, screen);
  const std::vector<platform::Point> want{{100 + 102, 50 + 30}, {100 + 312, 80}, {100 + 522, 80}};
  EXPECT_EQ(points, want);
  EXPECT_TRUE(menubar::bar_cover_points({8, 6, 0, 28}, screen).empty());
}

// Ticks of the rules against one screen at scale 1, 50 ms apart.
class MenuBarSteps : public ::testing::Test {
 protected:
  overlay::Want step(std::optional<platform::Point> cursor) {
    now += 50ms;
    Frame f;
    f.now = now;
    f.screen = Screen{{0, 0, 1920, 1080}, 1.0};
    f.cursor = cursor;
    f.covered = covered;
    f.fullscreen = fullscreen;
    f.shown = shown;
    const auto want = menubar::menubar_step(f, zones, local);
    shown = want.visible;
    return want;
  }
  // The number of the tick (from 1) at which the bar first shows with the cursor kept there.
  int ticks_to_show(platform::Point p) {
    for (int i = 1; i <= 20; ++i)
      if (step(p).visible) return i;
    return 0;
  }
  overlay::Instant now{};
  MenuBarZones zones{{8, 6, 400, 28}, std::nullopt};
  MenuBarWatch local;
  bool covered = false, fullscreen = false;
  std::optional<bool> shown;
};

TEST_F(MenuBarSteps, ShownUnlessCoveredAndHoverOnlyOnceShown) {
  auto w = step(platform::Point{100, 20});
  EXPECT_TRUE(w.visible);
  EXPECT_FALSE(w.hover) << "the page was not told yet that the bar is shown";
  EXPECT_TRUE(w.click_through);
  w = step(platform::Point{100, 20});
  EXPECT_TRUE(w.hover);
  EXPECT_FALSE(w.click_through);
  EXPECT_FALSE(step(platform::Point{900, 500}).hover);

  // The open drop-down counts, with its wider margin.
  zones.drop = HitRect{8, 40, 230, 300};
  EXPECT_TRUE(step(platform::Point{240, 200}).hover);
  zones.drop.reset();
  EXPECT_FALSE(step(platform::Point{240, 200}).hover);
  EXPECT_FALSE(step(std::nullopt).hover);
}

TEST_F(MenuBarSteps, CoveredBarShowsAfterTheStripDwellAndForMsAfter) {
  covered = true;
  shown = true;
  EXPECT_FALSE(step(platform::Point{900, 500}).visible);
  EXPECT_EQ(ticks_to_show({50, 0}), 4);
  // The cursor leaves: 800 ms more, then tucked away again.
  int visible_ticks = 0;
  while (step(platform::Point{900, 500}).visible) ++visible_ticks;
  EXPECT_EQ(visible_ticks, 15);
}

TEST_F(MenuBarSteps, HoveringKeepsItShownAndATuckedBarIsNotHovered) {
  covered = true;
  shown = false;
  EXPECT_FALSE(step(platform::Point{100, 20}).hover) << "tucked away";
  EXPECT_FALSE(step(platform::Point{100, 20}).visible);
  EXPECT_EQ(ticks_to_show({50, 0}), 4);
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(step(platform::Point{100, 20}).visible) << i;
}

TEST_F(MenuBarSteps, FullScreenHidesTheWindowUntilARevealOfTheLongerDwell) {
  fullscreen = true;
  shown = true;
  auto w = step(platform::Point{900, 500});
  EXPECT_FALSE(w.visible);
  EXPECT_TRUE(w.hidden);
  fullscreen = false;
  covered = true;
  EXPECT_TRUE(step(platform::Point{900, 500}).hidden) << "hidden until shown again";
  fullscreen = true;
  covered = false;
  EXPECT_EQ(ticks_to_show({50, 0}), 9);
  EXPECT_FALSE(step(platform::Point{50, 0}).hidden);
}

}  // namespace
