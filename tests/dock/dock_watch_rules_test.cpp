// The dock watcher's rules: the zone from the placement and the page's rectangle, the cursor's
// zones, the auto-hide modes, the timings of the edge dwell, the drag and the near margin, and
// when a state counts as changed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dock/dock_watch_rules.h"

namespace {
using namespace std::chrono_literals;
using dock::DockEdge;
using dock::DockZone;
using platform::Point;

// Along the edge the zone runs from the rectangle's start to its end, times the scale: at 150 %,
// 660 x 1.5 = 990 and 1260 x 1.5 = 1890. Its depth is measured from the window's screen-edge side
// to the rectangle's far side, so at the bottom 380 - 300 = 80, which takes in the 10 pixels below
// the 70 high rectangle.
TEST(DockRules, TheZoneComesFromThePlacementAndTheHitRectangle) {
  struct Case {
    const char* what;
    dock::DockGeometry geometry;
    std::optional<DockZone> zone;
  };
  const dock::HitRect bottom_hit{660, 300, 600, 70}, side_hit{0, 300, 70, 480};
  // The last numbers of an expected zone are the window's size across the edge, the range along it
  // and the depth. A position is matched in its exact case, and an unmatched one falls back to the
  // bottom. An invalid placement, an empty rectangle or a NaN in it gives no zone at all.
  const Case cases[] = {
      {"bottom at 100 %", {{0, 700, 1920, 380, 1.0, "bottom"}, bottom_hit}, DockZone{DockEdge::kBottom, 0, 700, 1.0, 380, 660, 1260, 80}},
      {"bottom at 150 %", {{0, 1050, 2880, 570, 1.5, "bottom"}, bottom_hit}, DockZone{DockEdge::kBottom, 0, 1050, 1.5, 570, 990, 1890, 120}},
      {"left", {{0, 0, 380, 1080, 1.0, "left"}, side_hit}, DockZone{DockEdge::kLeft, 0, 0, 1.0, 380, 300, 780, 70}},
      // 310 x 1.25 = 387.5 rounds away from zero.
      {"right at 125 %", {{1925, 0, 475, 1350, 1.25, "right"}, {310, 300, 70, 480}},
       DockZone{DockEdge::kRight, 1925, 0, 1.25, 475, 375, 975, 87}},
      {"Left is the bottom", {{0, 700, 1920, 380, 1.0, "Left"}, bottom_hit}, DockZone{DockEdge::kBottom, 0, 700, 1.0, 380, 660, 1260, 80}},
      {"placement invalidated", {{dock::Placement::kInvalid, 0, 0, 0, 1.0, "bottom"}, bottom_hit}, std::nullopt},
      {"no rectangle reported", {{0, 700, 1920, 380, 1.0, "bottom"}, {}}, std::nullopt},
      {"a width that is not a number", {{0, 700, 1920, 380, 1.0, "bottom"}, {0, 0, std::nan(""), 10}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(dock::dock_zone(c.geometry), c.zone) << c.what;
}

// The points are the middles of seven equal parts of the range, with the fraction dropped: 600 /
// 14 = 42.86, so the first lies at 660 + 42.86, cut to 702.
TEST(DockRules, SevenCoverPointsLieJustInsideTheZone) {
  // All seven share one row, 6 pixels inside the zone's inner side: 700 + 380 - (80 - 6) = 1006.
  EXPECT_EQ(dock::dock_cover_points({DockEdge::kBottom, 0, 700, 1.0, 380, 660, 1260, 80}),
            (std::vector<Point>{{702, 1006}, {788, 1006}, {874, 1006}, {960, 1006}, {1045, 1006}, {1131, 1006}, {1217, 1006}}));
  // On the left edge depth grows with x, so the shared column is 0 + 70 - 6 = 64 and the points
  // spread along y.
  EXPECT_EQ(dock::dock_cover_points({DockEdge::kLeft, 0, 0, 1.0, 380, 300, 780, 70}),
            (std::vector<Point>{{64, 334}, {64, 402}, {64, 471}, {64, 540}, {64, 608}, {64, 677}, {64, 745}}));
  // At 125 % the inset is 8 pixels: 1925 + 475 - (87 - 8).
  EXPECT_EQ(dock::dock_cover_points({DockEdge::kRight, 1925, 0, 1.25, 475, 375, 975, 87}),
            (std::vector<Point>{{2321, 417}, {2321, 503}, {2321, 589}, {2321, 675}, {2321, 760}, {2321, 846}, {2321, 932}}));
}

// A bottom zone [100, 200] along, 50 deep, whose screen edge is y = 1000: depth = 1000 - y.
DockZone test_zone(double scale = 1.0) { return {DockEdge::kBottom, 0, 0, scale, 1000, 100, 200, 50}; }

// Each zone has its own reach. Hover covers [100, 200] down to depth 52, and the edge strip covers
// [60, 240] down to depth 3. The margin is wider than the drag zone but shallower: [20, 280] to
// depth 110 against [40, 260] to depth 130. A point can therefore be in either one without the
// other, and the rows sit on both sides of each limit.
TEST(DockRules, CursorZones) {
  struct Case {
    const char* what;
    std::optional<Point> cursor;
    bool shown;
    // Only hover depends on `shown`. The other three come from the position alone, so a
    // tucked-away dock can still be called back from the edge or by a drag.
    bool hover, edge, margin, drag;
  };
  const Case cases[] = {
      {"on the edge over the dock", Point{150, 1000}, true, true, true, true, true},
      {"the same while tucked away", Point{150, 1000}, false, false, true, true, true},
      {"hover's last row", Point{150, 948}, true, true, false, true, true},
      {"a row above", Point{150, 947}, true, false, false, true, true},
      {"hover's along-range", Point{200, 990}, true, true, false, true, true},
      {"beside it", Point{99, 990}, true, false, false, true, true},
      {"edge strip's last row", Point{150, 997}, true, true, true, true, true},
      {"above the edge strip", Point{150, 996}, true, true, false, true, true},
      {"edge widened by 40", Point{60, 1000}, true, false, true, true, true},
      {"one more", Point{59, 1000}, true, false, false, true, true},
      {"drag zone widened by 60", Point{260, 900}, true, false, false, true, true},
      {"one more", Point{261, 900}, true, false, false, true, false},
      {"margin widened by 80", Point{20, 900}, true, false, false, true, false},
      {"one more", Point{19, 900}, true, false, false, false, false},
      {"margin's top row", Point{150, 890}, true, false, false, true, true},
      {"above the margin", Point{150, 889}, true, false, false, false, true},
      {"drag zone's top row", Point{150, 870}, true, false, false, false, true},
      {"above the drag zone", Point{150, 869}, true, false, false, false, false},
      // A monitor below: beyond the edge the depth is negative, which is still at the edge.
      {"on a monitor below", Point{230, 1500}, true, false, true, true, true},
      {"below, outside the widened range", Point{241, 1500}, true, false, false, true, true},
      {"no cursor", std::nullopt, true, false, false, false, false},
  };
  for (const auto& c : cases) {
    // The unscaled zone is used here, so the limits in the table are plain pixels.
    const auto z = dock::cursor_zones(test_zone(), c.cursor, c.shown);
    EXPECT_EQ(z.hover, c.hover) << c.what;
    EXPECT_EQ(z.edge, c.edge) << c.what;
    EXPECT_EQ(z.margin, c.margin) << c.what;
    EXPECT_EQ(z.drag, c.drag) << c.what;
  }
}

// The strip is 3 pixels times the scale, rounded with halves going up: 1.5 x 3 = 4.5 gives 5 and
// 0.5 x 3 = 1.5 gives 2.
TEST(DockRules, TheEdgeStripDeepensWithTheScale) {
  const std::pair<double, int> cases[] = {{1.0, 3}, {1.25, 4}, {1.5, 5}, {2.0, 6}, {0.5, 2}};
  for (const auto& [scale, depth] : cases) {
    // The row at exactly that depth still belongs to the strip, and the next one up, a pixel
    // deeper, does not.
    EXPECT_TRUE(dock::cursor_zones(test_zone(scale), Point{150, 1000 - depth}, true).edge) << scale;
    EXPECT_FALSE(dock::cursor_zones(test_zone(scale), Point{150, 999 - depth}, true).edge) << scale;
  }
}

// Modes are compared with their case. Whatever is not exactly "never" or "always", the empty
// string included, acts as "smart" and hides just when the dock is covered.
TEST(DockRules, AutoHideModes) {
  struct Case {
    const char* mode;
    bool covered;
    bool hide;
  };
  const Case cases[] = {
      {"never", true, false},  {"never", false, false}, {"smart", true, true},   {"smart", false, false},
      {"always", false, true}, {"Never", true, true},   {"Never", false, false}, {"ALWAYS", false, false},
      {"", true, true},
  };
  for (const auto& c : cases) EXPECT_EQ(dock::hiding_wanted(c.mode, c.covered), c.hide) << c.mode << " " << c.covered;
}

// The rules stepped as the engine steps them: 50 ms apart, what they want taken as reported.
struct Driver {
  DockZone zone = test_zone();
  std::string autohide = "smart";
  // Carries the dwell and near times from one step to the next, so each scenario needs a fresh
  // driver or has to allow for what earlier steps left behind.
  dock::DockWatch local;
  // Empty until the first step, as when nothing has been reported to the page yet.
  std::optional<bool> shown;
  overlay::Instant now = 10s;

  // Time moves on before the rules run, so a condition first seen on one step has lasted (n - 1) x
  // 50 ms on the nth. A wait of 120 ms is thus met on the 4th step, at 150 ms, and not on the 3rd,
  // at 100 ms.
  overlay::Want step(std::optional<Point> cursor, bool covered, bool fullscreen = false, bool left = false) {
    now += 50ms;
    overlay::Frame f;
    f.now = now;
    f.cursor = cursor;
    f.left_down = left;
    f.covered = covered;
    f.fullscreen = fullscreen;
    f.shown = shown;
    const auto want = dock::dock_step(f, zone, autohide, local);
    // Fed back as the next frame's `shown`. Hover needs a shown dock, so it can begin no earlier
    // than the step after the one that shows it.
    shown = want.visible;
    return want;
  }
};

// In the test zone these have depths 700, 0, 30 and 100. The first lies outside every zone, the
// third is hover only while the dock is shown, and the last is too deep for hover but within both
// the drag zone and the margin.
const Point kAway{1500, 300}, kEdge{150, 1000}, kOverZone{150, 970}, kInDragZone{150, 900};

// The tick at which a tucked-away dock first shows (0: never) as the cursor rests somewhere.
TEST(DockRules, WhatBringsATuckedDockBack) {
  struct Case {
    const char* what;
    const char* mode;
    bool covered, fullscreen;
    Point at;
    bool left;
    int shown_at;
  };
  const Case cases[] = {
      {"covered, resting at the edge 120 ms", "smart", true, false, kEdge, false, 4},
      {"always, uncovered", "always", false, false, kEdge, false, 4},
      {"a mode in another case is smart", "Never", true, false, kEdge, false, 4},
      {"over a full-screen application 400 ms", "smart", false, true, kEdge, false, 9},
      {"never over a full-screen application", "never", false, true, kEdge, false, 9},
      {"never, covered: shown at once", "never", true, false, kAway, false, 1},
      {"the button held 200 ms in the drag zone", "smart", true, false, kInDragZone, true, 5},
      {"passing over the hidden dock is no hover", "smart", true, false, kOverZone, false, 0},
      {"in the drag zone without the button", "smart", true, false, kInDragZone, false, 0},
  };
  for (const auto& c : cases) {
    Driver d;
    d.autohide = c.mode;
    // A first step away from the dock settles the starting state, and it must already show the
    // dock in the one case expected at tick 1. That case then skips the loop below.
    d.step(kAway, c.covered, c.fullscreen);
    ASSERT_EQ(d.shown, c.shown_at == 1) << c.what;
    d.shown = false;  // as a page told it was tucked away
    int shown_at = c.shown_at == 1 ? 1 : 0;
    // Twenty ticks span 950 ms, well past the longest wait of 400 ms, so a result of 0 means that
    // resting there does not bring the dock back.
    for (int tick = 1; tick <= 20 && !shown_at; ++tick)
      if (d.step(c.at, c.covered, c.fullscreen, c.left).visible) shown_at = tick;
    EXPECT_EQ(shown_at, c.shown_at) << c.what;
  }
}

TEST(DockRules, ANearDockStaysWithinTheMarginAndFor700MsAfter) {
  const Point in_margin{40, 920};  // beside the zone, within the margin, no hover
  Driver d;
  d.shown = false;
  // Four steps are the least that satisfy the 120 ms dwell and show the covered dock.
  for (int i = 0; i < 4; ++i) d.step(kEdge, true);
  ASSERT_TRUE(d.shown);
  // Straight out of the margin: the last dwell was 700 ms ago on the 14th tick.
  int tucked_at = 0;
  // On tick 13 only 650 ms have passed since the last step at the edge, so the dock stays. Tick 14
  // makes it 700 ms, and reaching the limit is enough to tuck it away.
  for (int tick = 1; tick <= 20 && !tucked_at; ++tick)
    if (!d.step(kAway, true).visible) tucked_at = tick;
  EXPECT_EQ(tucked_at, 14);

  for (int i = 0; i < 4; ++i) d.step(kEdge, true);
  // These 1500 ms outlast the 700 ms, so it is the margin that keeps the dock. Being there does
  // not restart the time, which is why the first step away tucks it at once.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(d.step(in_margin, true).visible) << "kept while within the margin";
  EXPECT_FALSE(d.step(kAway, true).visible) << "the 700 ms have long passed";

  // Hovering the shown dock counts as near too, and takes clicks.
  for (int i = 0; i < 4; ++i) d.step(kEdge, true);
  // The dock was shown by the step before, so this one counts as hover and starts the 700 ms
  // afresh.
  const auto over = d.step(kOverZone, true);
  EXPECT_TRUE(over.hover);
  EXPECT_FALSE(over.click_through);
  tucked_at = 0;
  for (int tick = 1; tick <= 20 && !tucked_at; ++tick)
    if (!d.step(kAway, true).visible) tucked_at = tick;
  EXPECT_EQ(tucked_at, 14);
}

// The edge and the zone take clicks from the first tick, without a dwell. A drag has to hold the
// button for 200 ms first, so 4 ticks (150 ms) still let clicks through and 5 do not.
TEST(DockRules, ClicksAreTakenOnlyOverTheDockAtTheEdgeOrInADrag) {
  struct Case {
    const char* what;
    Point at;
    bool left;
    int ticks;
    bool click_through;
  };
  const Case cases[] = {
      {"away", kAway, false, 3, true},
      {"at the edge", kEdge, false, 1, false},
      {"over the zone", kOverZone, false, 1, false},
      {"drag zone, button held 150 ms", kInDragZone, true, 4, true},
      {"drag zone, button held 200 ms", kInDragZone, true, 5, false},
  };
  for (const auto& c : cases) {
    Driver d;
    // Uncovered in "smart" mode, this step shows the dock. Without it the case over the zone would
    // not be hover.
    d.step(kAway, false);
    overlay::Want w;
    for (int i = 0; i < c.ticks; ++i) w = d.step(c.at, false, false, c.left);
    EXPECT_EQ(w.click_through, c.click_through) << c.what;
  }
}

// `visible` and `hidden` are separate wants: the page tucks the dock away first, and the window
// goes later. The dock is tucked on tick 1, so 450 ms have passed on tick 10.
TEST(DockRules, OverAFullScreenApplicationTheWindowIsHidden450MsAfterTuckingAway) {
  Driver d;
  int hidden_at = 0;
  for (int tick = 1; tick <= 15 && !hidden_at; ++tick)
    if (d.step(kAway, false, true).hidden) hidden_at = tick;
  EXPECT_EQ(hidden_at, 10);
  EXPECT_FALSE(d.shown.value());
  overlay::Want w;
  // Nine steps at the edge reach the 400 ms asked for over a full-screen application, and the same
  // step drops `hidden`.
  for (int i = 0; i < 9; ++i) w = d.step(kEdge, false, true);
  EXPECT_TRUE(w.visible);
  EXPECT_FALSE(w.hidden) << "shown again with the dock";

  // Covered only: tucked away, the window stays.
  Driver covered;
  // Twenty steps span 950 ms, over twice the 450 ms after which a full-screen application would
  // have had the window hidden.
  for (int i = 0; i < 20; ++i) w = covered.step(kAway, true);
  EXPECT_FALSE(w.visible);
  EXPECT_FALSE(w.hidden);
}

// Each row changes one field of a copy, so a field left out of the comparison fails under its own
// name. Fields not set in `base` keep their defaults, and a row works only while its new value
// differs from that default.
TEST(DockRules, AStateIsSentWhenAnyFieldDiffers) {
  state::DockState base;
  base.items = {{"::start", "Start", "start", true, true, false, false}, {"C:\\a.exe", "A", "app", false, false, true, false}};
  base.autohide = "smart";
  base.position = "bottom";
  base.tint = "auto";
  struct Case {
    const char* what;
    void (*change)(state::DockState&);
    bool differs;
  };
  const Case cases[] = {
      {"the same", [](state::DockState&) {}, false},
      {"size", [](state::DockState& s) { s.size = 60; }, true},
      {"magnify", [](state::DockState& s) { s.magnify = false; }, true},
      {"mac", [](state::DockState& s) { s.mac = false; }, true},
      {"glassIcons", [](state::DockState& s) { s.glass_icons = true; }, true},
      {"magLevel", [](state::DockState& s) { s.mag_level = 2.0f; }, true},
      {"autohide", [](state::DockState& s) { s.autohide = "always"; }, true},
      {"position", [](state::DockState& s) { s.position = "left"; }, true},
      {"tint", [](state::DockState& s) { s.tint = "dark"; }, true},
      {"tintColor", [](state::DockState& s) { s.tint_color = "#112233"; }, true},
      {"an item more", [](state::DockState& s) { s.items.push_back(s.items.back()); }, true},
      {"key", [](state::DockState& s) { s.items[1].key = "C:\\b.exe"; }, true},
      {"name", [](state::DockState& s) { s.items[1].name = "B"; }, true},
      {"kind", [](state::DockState& s) { s.items[1].kind = "folder"; }, true},
      {"pinned", [](state::DockState& s) { s.items[1].pinned = true; }, true},
      {"fixed", [](state::DockState& s) { s.items[1].fixed = true; }, true},
      {"running", [](state::DockState& s) { s.items[1].running = false; }, true},
      {"active", [](state::DockState& s) { s.items[1].active = true; }, true},
  };
  for (const auto& c : cases) {
    auto next = base;
    c.change(next);
    EXPECT_EQ(dock::dock_state_differs(base, next), c.differs) << c.what;
  }
  EXPECT_TRUE(dock::dock_state_differs(std::nullopt, base)) << "nothing sent yet";
  // NaN is unequal even to itself, so a state holding one differs from its own copy and counts as
  // new each time it is compared.
  auto nan = base;
  nan.mag_level = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(dock::dock_state_differs(nan, nan)) << "a magLevel that is not a number";
}

}  // namespace
