#include <gtest/gtest.h>

#include "isla/watch_rules.h"

namespace {
using namespace std::chrono_literals;
using isla::IslaShared;
using isla::IslaWatch;
using overlay::Screen;
using platform::Point;

// The rules stepped as the engine steps them: ticks 50 ms apart, and the visibility and hover
// the rules want taken as reported.
struct Driver {
  Screen screen{{0, 0, 1920, 1080}, 1.0};
  double offset = 6;
  IslaWatch local;
  IslaShared shared;
  std::optional<bool> shown;
  bool hovering = false;
  isla::Instant now = 10s;

  overlay::Want step(std::optional<Point> cursor, bool left = false, bool covered = false, bool fullscreen = false) {
    now += 50ms;
    const overlay::Frame f{.now = now, .screen = screen, .cursor = cursor, .left_down = left, .covered = covered,
                           .fullscreen = fullscreen, .shown = shown, .hovering = hovering};
    const auto want = isla::isla_step(f, offset, local, shared);
    shown = want.visible;
    hovering = want.hover;
    return want;
  }
};

TEST(IslaRules, ZonesScaleWithTheMonitor) {
  const auto z = isla::isla_zones({{0, 0, 1920, 1080}, 1.5}, 6, 100, 26);
  EXPECT_EQ(z.cx, 960);
  EXPECT_EQ(z.edge_depth, 4);
  EXPECT_EQ(z.edge_half, 345);
  EXPECT_EQ(z.near_depth, 135);
  EXPECT_EQ(z.near_half, 390);
  EXPECT_EQ(z.drag_depth, 255);
  EXPECT_EQ(z.drag_half, 495);
  EXPECT_EQ(z.drag_move, 60);
  EXPECT_EQ(isla::isla_cover_points({{0, 0, 1920, 1080}, 1.5}), (std::vector<Point>{{960, 30}, {795, 30}, {1125, 30}}));
  EXPECT_EQ(isla::isla_zones({{0, 0, 1920, 1080}, 1.0}, 6, 100, 26).edge_depth, 3);
  EXPECT_EQ(isla::isla_zones({{0, 0, 1920, 1080}, 0.5}, 6, 100, 26).edge_depth, 2);
  const auto h = isla::isla_zones({{0, 0, 1920, 1080}, 1.0}, 6, 100, 26);
  EXPECT_EQ(h.hover_half, 52);
  EXPECT_EQ(h.hover_depth, 34);
  EXPECT_EQ(isla::isla_cover_points({{-1920, -300, 0, 780}, 1.0}), (std::vector<Point>{{-960, -280}, {-1070, -280}, {-850, -280}}));
}

// Cursor paths: the tick at which the island first expands (0: never). A cursor resting in the
// edge zone expands it on the third tick after the one that first saw it there.
TEST(IslaRules, CursorPathsExpandTheIslandAtTheEdgeAndUnderADrag) {
  struct Move {
    Point at;
    bool left = false;
    int times = 1;
  };
  struct Case {
    const char* what;
    Screen screen;
    std::vector<Move> path;
    bool fullscreen;
    int expands_at;
  };
  const Screen one{{0, 0, 1920, 1080}, 1.0};
  const Screen big{{0, 0, 1920, 1080}, 1.5};
  const Screen left_of_origin{{-1920, -200, 0, 880}, 1.0};
  const Case cases[] = {
      {"rests at the top edge", one, {{{1100, 0}, false, 5}}, false, 4},
      {"full screen in front", one, {{{1100, 0}, false, 9}}, true, 8},
      {"leaves in between", one, {{{1100, 0}, false, 2}, {{1100, 600}}, {{1100, 2}, false, 4}}, false, 7},
      {"at the edge zone's last row", one, {{{1100, 3}, false, 5}}, false, 4},
      {"below the edge zone", one, {{{1100, 4}, false, 5}}, false, 0},
      {"150 %: edge zone's corner", big, {{{960 + 345, 4}, false, 5}}, false, 4},
      {"150 %: a pixel wider", big, {{{960 + 346, 4}, false, 5}}, false, 0},
      {"150 %: a pixel deeper", big, {{{960, 5}, false, 5}}, false, 0},
      {"negative origin", left_of_origin, {{{-960, -200}, false, 5}}, false, 4},
      {"on the other monitor", left_of_origin, {{{960, 0}, false, 5}}, false, 0},
      {"a second monitor's top", one, {{{1920 + 960, 0}, false, 5}}, false, 0},
      // A press that began outside the drag zone counts from its first tick inside: 200 ms held
      // and more than 40 px moved from where it came in.
      {"a drag into the zone", one,
       {{{960, 600}, true, 6}, {{960, 170}, true}, {{960, 130}, true}, {{960, 120}, true, 2}, {{960, 110}, true}},
       false, 11},
      {"a drag that moves 40 px only", one, {{{960, 170}, true}, {{960, 130}, true, 6}}, false, 0},
      {"a drag let go", one, {{{960, 170}, true}, {{960, 100}, true}, {{960, 100}, false, 5}}, false, 0},
      {"150 %: a drag needs 60 px", big, {{{960, 255}, true}, {{960, 195}, true, 6}, {{960, 194}, true}}, false, 8},
  };
  for (const auto& c : cases) {
    Driver d;
    d.screen = c.screen;
    int tick = 0, expanded_at = 0;
    for (const auto& m : c.path)
      for (int i = 0; i < m.times; ++i) {
        d.step(m.at, m.left, false, c.fullscreen);
        ++tick;
        if (d.shared.expanded && !expanded_at) expanded_at = tick;
      }
    EXPECT_EQ(expanded_at, c.expands_at) << c.what;
  }
}

TEST(IslaRules, CollapseHoverAndClickThrough) {
  Driver d;
  for (int i = 0; i < 4; ++i) d.step(Point{1100, 0});
  ASSERT_TRUE(d.shared.expanded);
  // Out of the near zone without hovering: collapsed only after 600 ms since the expansion.
  int collapsed_at = 0;
  for (int tick = 1; tick <= 20 && !collapsed_at; ++tick) {
    d.step(Point{1100, 400});
    if (!d.shared.expanded) collapsed_at = tick;
  }
  EXPECT_EQ(collapsed_at, 13) << "more than 600 ms: the 13th tick, 650 ms after";

  // Over the solid area: hovering, takes clicks; leaving it out of the near zone collapses at once.
  for (int i = 0; i < 4; ++i) d.step(Point{960, 0});
  auto w = d.step(Point{960, 34});
  EXPECT_TRUE(w.hover);
  EXPECT_FALSE(w.click_through);
  EXPECT_TRUE(d.shared.expanded);
  EXPECT_FALSE(d.step(Point{960, 35}).hover) << "34 = 6 + 26 + 2 is the last row";
  EXPECT_TRUE(d.shared.expanded) << "still near";
  d.step(Point{960, 34});
  w = d.step(Point{960, 500});
  EXPECT_FALSE(w.hover);
  EXPECT_TRUE(w.click_through);
  EXPECT_FALSE(d.shared.expanded) << "hover ended out of the near zone";
  EXPECT_FALSE(d.step(std::nullopt).hover) << "no cursor, no hover";

  // Dragging takes clicks too.
  d.step(Point{1200, 100}, true);
  for (int i = 0; i < 4; ++i) w = d.step(Point{1200, 30}, true);
  EXPECT_FALSE(w.hover);
  EXPECT_FALSE(w.click_through);
}

// Visibility: tucked while covered unless hovered, expanded or held; hidden only over a
// full-screen application, 450 ms after it was reported invisible.
TEST(IslaRules, CoveringTucksAndFullScreenHides) {
  struct Case {
    const char* what;
    bool fullscreen;
    std::optional<bool> important_hold;  // a hold of 5 s, given before the first tick
    int uncover_at;                      // the tick that ends the covering (0: never)
    bool visible;                        // after 20 ticks
    int hidden_at;                       // first tick with the window hidden (0: never)
  };
  const Case cases[] = {
      {"an ordinary window", false, std::nullopt, 0, false, 0},
      {"a full-screen one", true, std::nullopt, 0, false, 10},
      {"uncovered within 450 ms", true, std::nullopt, 9, true, 0},
      {"uncovered after the hide", true, std::nullopt, 15, true, 10},
      {"held, ordinary window", false, false, 0, true, 0},
      {"unimportant hold, full screen", true, false, 0, false, 10},
      {"important hold, full screen", true, true, 0, true, 0},
  };
  for (const auto& c : cases) {
    Driver d;
    if (c.important_hold) {
      d.shared.hold_until = d.now + 5s;
      d.shared.hold_important = *c.important_hold;
    }
    int hidden_at = 0;
    overlay::Want w;
    for (int tick = 1; tick <= 20; ++tick) {
      const bool covered = !c.uncover_at || tick < c.uncover_at;
      w = d.step(Point{100, 900}, false, covered, covered && c.fullscreen);
      if (w.hidden && !hidden_at) hidden_at = tick;
    }
    EXPECT_EQ(w.visible, c.visible) << c.what;
    EXPECT_EQ(hidden_at, c.hidden_at) << c.what;
    if (c.uncover_at) {
      EXPECT_FALSE(w.hidden) << c.what << ": shown again once visible";
    }
  }
}

TEST(IslaRules, HoverIsNeverReportedWhileInvisibleAndAPassedHoldIsCleared) {
  Driver d;
  auto w = d.step(Point{960, 10}, false, true, false);
  EXPECT_FALSE(w.visible);
  EXPECT_FALSE(w.hover) << "the first tick starts unreported";
  for (int i = 0; i < 3; ++i) w = d.step(Point{960, 10}, false, true, false);
  EXPECT_FALSE(w.hover) << "covered and reported invisible";
  EXPECT_TRUE(w.click_through);

  Driver held;
  held.shared.hold_until = held.now + 50ms;  // a hold of 0 ms from the page, seen by the next tick
  w = held.step(Point{100, 900}, false, true, false);
  EXPECT_FALSE(w.visible) << "an expired hold never counts";
  EXPECT_EQ(held.shared.hold_until, std::nullopt);
}

}  // namespace
