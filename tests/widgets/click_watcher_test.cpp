// The widget click watcher on a manual clock, poll by poll: which presses and releases make a
// click, where it lands, and what each kind of widget opens.
#include <gtest/gtest.h>

#include <thread>

#include "base/clock.h"
#include "platform/sim/sim_system.h"
#include "widgets/click_watcher.h"
#include "widgets/widget_zones.h"
#include "widgets_fixture.h"

using namespace widgets_test;
using namespace std::chrono_literals;
using platform::Point;

namespace {

class ClickTest : public WidgetsTest {
 protected:
  // Replaces the base set-up, because make has to be given the monitor scale.
  void SetUp() override { start(1.0); }
  // Leaves the watcher with one poll made while the button is up and the cursor is away from the
  // clock, so the next press is seen as a new one.
  void start(double scale) {
    make(scale);
    watcher = std::make_unique<widgets::ClickWatcher>(
        widgets::ActionEnv{*sh, *sim, [this] { ++editor_opens; }}, clock);
    zones({{"clock", 100, 100, 170, 170}});
    sim->set_cursor({1800, 900}, false);
    watcher->poll();
  }
  void zones(std::vector<widgets::Zone> z) { widgets::widgets_hit(*sh, std::move(z)); }

  // A press at `from`, held `held`, released at `to`; then the clock moves on a poll.
  void click(Point from, Point to, std::chrono::milliseconds held = 80ms) {
    // The watcher sees only what holds at a poll, so a click needs one poll with the button down
    // and one with it up. With the default hold a call takes 80 + 40 = 120 ms, which the guard
    // test subtracts from its waits.
    sim->set_cursor(from, true);
    watcher->poll();
    clock.advance(held);
    sim->set_cursor(to, false);
    watcher->poll();
    clock.advance(widgets::kClickPoll);
  }

  // Declared before the watcher, which reads it, so that it is destroyed after it.
  base::ManualClock clock;
  std::unique_ptr<widgets::ClickWatcher> watcher;
  // Counts the calls of the callback that start hands to the watcher in place of a real editor.
  int editor_opens = 0;
};

constexpr Point kOnClock{150, 150};

}  // namespace

TEST_F(ClickTest, OnlyAShortStillClickOnTheBareDesktopOpensTheWidget) {
  // The zone "edge" reaches under the window, which begins at x 400.
  zones({{"clock", 100, 100, 170, 170}, {"world", 250, 300, 300, 100}});
  struct Case {
    const char* name;
    Point from, to;
    std::chrono::milliseconds held;
    bool opens;
  };
  // Both limits are tested on each side: 600 ms still opens and 601 ms does not. The two moves
  // share a largest shift of 5 pixels, so the smaller shift matters as well. The points at x 397
  // and 402 both lie in the world zone (250 to 550) and are 5 pixels apart, so only the window at
  // 400 can refuse those clicks.
  const Case cases[] = {
      {"600 ms", kOnClock, kOnClock, 600ms, true},
      {"601 ms", kOnClock, kOnClock, 601ms, false},
      {"moved 5 and 3", kOnClock, {155, 153}, 80ms, true},
      {"moved 5 and 4", kOnClock, {155, 154}, 80ms, false},
      {"pressed on a window, released on the desktop", {402, 350}, {397, 350}, 80ms, false},
      {"pressed on the desktop, released on a window", {397, 350}, {402, 350}, 80ms, false},
      {"outside every zone", {600, 900}, {600, 900}, 80ms, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    forget_journal();
    clock.advance(3s);  // past the guard of the case before
    click(c.from, c.to, c.held);
    EXPECT_EQ(opened().size(), c.opens ? 1u : 0u);
  }
}

TEST_F(ClickTest, AHitGuardsTheNextTwoSecondsEvenForAWidgetWithoutAction) {
  zones({{"cpu", 0, 300, 80, 80}, {"clock", 100, 100, 170, 170}});
  click({50, 350}, {50, 350});  // cpu: no action, the guard starts
  // The cpu click used 120 ms of the 1500, so this wait puts exactly 1.5 s between the two
  // presses.
  clock.advance(1500ms - 120ms);
  click(kOnClock, kOnClock);  // 1.5 s after the cpu click
  EXPECT_TRUE(opened().empty());
  clock.advance(2s);
  click(kOnClock, kOnClock);
  clock.advance(1500ms - 120ms);
  click(kOnClock, kOnClock);
  EXPECT_EQ(opened(), std::vector<std::string>{"ms-clock:"});
  // The refused click came 1.5 s after the accepted one, and 120 + 380 ms bring this one to
  // exactly 2 s. It opens, so the guard has ended by then and the refused click did not start it
  // again.
  clock.advance(500ms - 120ms);  // 2 s after the first clock click
  click(kOnClock, kOnClock);
  EXPECT_EQ(opened(), (std::vector<std::string>{"ms-clock:", "ms-clock:"}));
}

TEST_F(ClickTest, TheFirstZoneListedWinsAndAClickMissingEveryZoneStartsNoGuard) {
  // The zones overlap from x 200 to 270, and the second click at 250 is in both. It follows the
  // miss after only 120 ms, so a guard started by the miss would have stopped it.
  zones({{"battery", 100, 100, 170, 170}, {"clock", 200, 100, 170, 170}});
  click({600, 900}, {600, 900});
  click({250, 150}, {250, 150});
  EXPECT_EQ(opened(), std::vector<std::string>{"ms-settings:batterysaver"});
}

TEST_F(ClickTest, NothingIsClickedWhileTheEditorIsOpenOrNoWidgetIsPlaced) {
  // The editor window sits in the far corner, away from the clock, so it is its existence and not
  // its cover that stops the click.
  ASSERT_TRUE(sh->create_window({.label = "wedit", .page = "widgets_edit.html", .width = 10, .height = 10, .x = 1900, .y = 1060}).ok());
  click(kOnClock, kOnClock);
  ASSERT_TRUE(sh->destroy("wedit").ok());
  // A press made while the editor was open does not count once it is gone.
  sim->set_cursor(kOnClock, true);
  watcher->poll();
  // The press has been polled by now. A poll with an empty layout drops it, so the release after
  // the widget returns opens nothing. That release starts no guard either, or the full click at
  // the end would be refused.
  change_config([](state::Config& c) { c.widget_layout.clear(); });
  watcher->poll();
  change_config([](state::Config& c) { c.widget_layout = {state::WidgetItem{.id = "w", .kind = "clock"}}; });
  sim->set_cursor(kOnClock, false);
  watcher->poll();
  click(kOnClock, kOnClock);
  EXPECT_EQ(opened(), std::vector<std::string>{"ms-clock:"});
}

TEST_F(ClickTest, ThePollAsksFor40MsOnlyOverAZoneOnTheBareDesktopOrDuringAPressThere) {
  using Watch = widgets::ClickWatcher::Watch;
  // The world zone reaches under the window, which begins at x 400.
  zones({{"clock", 100, 100, 170, 170}, {"world", 250, 300, 300, 100}});
  struct Case {
    const char* name;
    Point at;
    bool down;
    Watch watch;
  };
  // A press that began on the bare desktop asks for the close pace even outside the zones, while a
  // zone covered by a window does not.
  const Case cases[] = {
      {"bare desktop away from the zones", {1800, 900}, false, Watch::kCursor},
      {"over a zone", kOnClock, false, Watch::kClose},
      {"over a zone, under a window", {402, 350}, false, Watch::kCursor},
      {"a press on the desktop outside the zones", {1800, 900}, true, Watch::kClose},
      {"a press on a window", {800, 400}, true, Watch::kCursor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim->set_cursor(c.at, c.down);
    EXPECT_EQ(watcher->poll(), c.watch);
    // Lets the watcher see the release, so that no press is carried into the next case.
    sim->set_cursor(c.at, false);
    watcher->poll();
  }
  EXPECT_EQ(widgets::click_pace(Watch::kClose).soon, widgets::kClickPoll);

  ASSERT_TRUE(sh->create_window({.label = "wedit", .page = "widgets_edit.html", .width = 10, .height = 10, .x = 1900, .y = 1060}).ok());
  // Over the clock zone the answer would be kClose, so kNothing can only come from the open
  // editor.
  sim->set_cursor(kOnClock, false);
  EXPECT_EQ(watcher->poll(), Watch::kNothing) << "the editor is open";
  ASSERT_TRUE(sh->destroy("wedit").ok());
  change_config([](state::Config& c) { c.widget_layout.clear(); });
  EXPECT_EQ(watcher->poll(), Watch::kNothing) << "no widget placed";
  EXPECT_EQ(widgets::click_pace(Watch::kNothing).every, base::kIdleEvery);
}

TEST_F(ClickTest, OnAScaledMonitorTheZoneIsHitInLogicalPixels) {
  // The old watcher was built on the current shell and sim, so it goes before start sets them up
  // again at the new scale.
  watcher.reset();
  start(1.5);
  zones({{"clock", 100, 0, 170, 170}});
  // At scale 1.5 the logical zone from 100 to 270 covers physical x 150 to 405, both ends
  // included: 405 / 1.5 = 270 hits, while 149 / 1.5 = 99.3 and 406 / 1.5 = 270.7 miss.
  for (const auto& [x, hits] : std::vector<std::pair<int, bool>>{{149, false}, {150, true}, {405, true}, {406, false}}) {
    SCOPED_TRACE(x);
    forget_journal();
    clock.advance(3s);
    click({x, 20}, {x, 20});  // above the window
    EXPECT_EQ(opened().size(), hits ? 1u : 0u);
  }
}

TEST_F(ClickTest, EachKindOpensItsOwnPlace) {
  // The concrete registry is needed to create keys. Keys stay for the rest of the test, so each
  // fallback has to be tried before its application is registered.
  auto& registry = dynamic_cast<sim::SimRegistry&>(sim->registry());
  const auto open_kind = [&](const std::string& kind) {
    forget_journal();
    zones({{kind, 100, 100, 170, 170}});
    // Three seconds take the click past the two-second guard of the previous kind.
    clock.advance(3s);
    click(kOnClock, kOnClock);
    return opened();
  };
  using List = std::vector<std::string>;
  EXPECT_EQ(open_kind("battery"), List{"ms-settings:batterysaver"});
  EXPECT_EQ(open_kind("world"), List{"ms-clock:"});
  EXPECT_EQ(open_kind("Clock"), List{}) << "kinds are compared exactly";

  // The space in the city becomes a plus sign and the accented letter is passed on unchanged.
  change_config([](state::Config& c) { c.weather_city = "São Paulo"; });
  EXPECT_EQ(open_kind("weather"), List{"https://www.msn.com/es-es/eltiempo/pronostico/in-São+Paulo"});
  // The full stop, the space and the apostrophe each become a plus sign, hence two in a row after
  // "St".
  change_config([](state::Config& c) { c.weather_city = "St. John's"; });
  EXPECT_EQ(open_kind("weather"), List{"https://www.msn.com/es-es/eltiempo/pronostico/in-St++John+s"});
  // The user's own registration counts as the machine's does.
  ASSERT_TRUE(registry.create_key(platform::Hive::kCurrentUser, "Software\\Classes\\bingweather").ok());
  EXPECT_EQ(open_kind("weather"), List{"bingweather:"});

  // Without a calendar application, the notification centre: Win+N.
  EXPECT_EQ(open_kind("calendar"), List{});
  std::vector<Json> keys;
  // The mark limits the journal to what followed the last forget_journal, which is the calendar
  // click alone.
  for (const auto& r : sim->journal(mark))
    if (r.op == "keys") keys.push_back(r.args["down"]);
  EXPECT_EQ(keys, std::vector<Json>{Json::array({0x5B, 0x4E})});
  ASSERT_TRUE(registry.create_key(platform::Hive::kLocalMachine, "Software\\Classes\\outlookcal").ok());
  EXPECT_EQ(open_kind("calendar"), List{"outlookcal:"});

  EXPECT_EQ(open_kind("notes"), List{});
  // The count covers the whole test, so none of the other kinds called the editor callback.
  EXPECT_EQ(editor_opens, 1);
}
