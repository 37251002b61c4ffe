/*
 * Checks the commands that change the island's shared state or send it events: its solid size, how
 * long it is held open, alerts, the power reading and files handed over for conversion. Commands
 * go through call() with the label of the calling window, and results are read back from the
 * shared state or from the events sent. Time comes from a clock that the test advances itself, so
 * deadlines can be compared exactly. File delivery depends on order, because files wait until the
 * island's own page has asked for its style.
 */
#include "alerts/isla_alert.h"
#include "isla_fixture.h"

namespace {
using namespace isla_test;

TEST_F(IslaTest, TheSolidSizeIsClampedAndRefusesWhatIsNotANumber) {
  start();
  struct Case {
    Json w, h;
    double solid_w, solid_h;
  };
  // Width is kept within 40 to 420 and height within 20 to 340, each on its own: 10 by 500 becomes
  // 40 by 340. Fractions inside the range are not rounded.
  const Case cases[] = {{10, 500, 40, 340}, {1000, 5, 420, 20}, {180.5, 34.25, 180.5, 34.25}, {-3, -3, 40, 20}};
  for (const auto& c : cases) {
    ASSERT_TRUE(call("isla", "isla_resize", {{"w", c.w}, {"h", c.h}}).ok());
    EXPECT_EQ(shared().solid_w, c.solid_w) << c.w;
    EXPECT_EQ(shared().solid_h, c.solid_h) << c.h;
  }
  EXPECT_FALSE(call("isla", "isla_resize", {{"w", "100"}, {"h", 20}}).ok());
  EXPECT_FALSE(call("isla", "isla_resize", {{"w", 100}}).ok());
  // 40 is the width left by the last accepted case, -3 raised to the minimum.
  EXPECT_EQ(shared().solid_w, 40) << "a refused call changes nothing";
}

TEST_F(IslaTest, APeekHoldsAtMostFifteenSecondsAndALaterHoldReplacesAnEarlierOne) {
  start();
  clock_.advance(10s);
  const auto now = clock_.monotonic();
  struct Case {
    Json ms;
    bool important;
    std::chrono::milliseconds held;
  };
  // A request of 60000 ms is cut to 15000, and 0 is accepted as a hold that ends at once. The
  // clock stands still during the loop, so each deadline counts from the same now.
  const Case cases[] = {{60000, false, 15000ms}, {4000, true, 4000ms}, {0, false, 0ms}, {15000, true, 15000ms}};
  for (const auto& c : cases) {
    ASSERT_TRUE(call("isla", "isla_peek", {{"ms", c.ms}, {"important", c.important}}).ok()) << c.ms;
    EXPECT_EQ(shared().hold_until, now + c.held) << c.ms;
    EXPECT_EQ(shared().hold_important, c.important) << c.ms;
  }
  // 4294967296 is 2^32, one more than an unsigned 32-bit integer can hold. It is refused, not
  // clamped like 60000.
  for (const Json& bad : {Json(-1), Json(1.5), Json(4294967296), Json("5")})
    EXPECT_FALSE(call("isla", "isla_peek", {{"ms", bad}, {"important", false}}).ok()) << bad;

  // The first hold would end at now + 4000 ms. The second starts 100 ms later and lasts 500 ms, so
  // the end moves back to now + 600 ms and the important flag is replaced with it.
  isla::hold_isla_open(*sh_, 4000, true);
  clock_.advance(100ms);
  isla::hold_isla_open(*sh_, 500, false);
  EXPECT_EQ(shared().hold_until, now + 600ms) << "the later, shorter hold wins";
  EXPECT_FALSE(shared().hold_important);
}

TEST_F(IslaTest, AlertsGoToTheIslandOneEventEachAndOnlyTwoIconsAreImportant) {
  start();
  ASSERT_TRUE(call("main", "isla_alert", {{"icon", "bell"}, {"title", "Hola"}, {"text", "<b>¿qué?</b>"}}).ok());
  // Icon names are matched by exact case: "Bell" is sent on as given but is not important. Empty
  // title and text are accepted.
  ASSERT_TRUE(call("main", "isla_alert", {{"icon", "Bell"}, {"title", ""}, {"text", ""}}).ok());
  alerts::emit_isla_alert(*sh_, "battery-low", "Low battery", "12 % left", 6000);
  // A burst from several raisers: every one is sent, in order, none merged or dropped.
  for (int i = 0; i < 5; ++i) alerts::emit_isla_alert(*sh_, "image", "New wallpaper", "Aurora " + std::to_string(i), 3000);
  const auto alerts = sent("isla:alert");
  // Two alerts from the command, one raised directly and five from the burst.
  ASSERT_EQ(alerts.size(), 8u);
  for (const auto& a : alerts) EXPECT_EQ(a.label, "isla");
  EXPECT_EQ(base::to_json(alerts[0].payload), R"({"icon":"bell","title":"Hola","text":"<b>¿qué?</b>","ms":3500,"important":true})");
  EXPECT_EQ(base::to_json(alerts[1].payload), R"({"icon":"Bell","title":"","text":"","ms":3500,"important":false})");
  EXPECT_EQ(alerts[2].payload["important"], true);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(alerts[3 + i].payload["text"], "Aurora " + std::to_string(i));
  EXPECT_EQ(shared().hold_until, std::nullopt) << "an alert holds nothing by itself";
  EXPECT_FALSE(sh_->has_window("isla")) << "nor does it create the window";
}

TEST_F(IslaTest, PowerIsAnsweredFromAFreshReading) {
  start();
  struct Case {
    Json power;
    Json reply;
  };
  const Case cases[] = {
      {{{"battery", true}, {"charger", false}, {"percent", 17}}, {{"ac", false}, {"pct", 17}}},
      {{{"battery", true}, {"charger", true}, {"percent", 100}}, {{"ac", true}, {"pct", 100}}},
      {{{"battery", true}, {"charger", true}, {"percent", nullptr}}, nullptr},
      {{{"battery", false}}, nullptr},
  };
  // An unknown percentage gets the same null reply as having no battery, so a caller cannot tell
  // the two apart.
  for (const auto& c : cases) {
    ASSERT_TRUE(sim::apply_control(*sim_, "power", c.power).ok());
    EXPECT_EQ(*call("isla", "isla_power"), c.reply) << c.power;
  }
  ASSERT_TRUE(sim_->fail_next("get_power_status").ok());
  EXPECT_EQ(*call("isla", "isla_power"), nullptr) << "a failed query";
}

// A page that is still loading hears no event: the files for an island made for them wait until
// its page asks for its style, the last step of its start, and go to it then.
TEST_F(IslaTest, FilesAreHandedToTheIslandMakingItWhenMissing) {
  start(Json::object(), R"({"isla": false})");
  auto r = call("main", "isla_convert_files", {{"paths", {"C:\\b.mov", "C:\\a.png"}}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(sh_->has_window("isla")) << "made even with the island switched off";
  const auto placed = isla_rect();
  // The window already exists, so this call must not move it. Its list replaces the one still
  // waiting, which is why b.mov is never delivered.
  ASSERT_TRUE(call("main", "isla_convert_files", {{"paths", {"C:\\c.mov", "C:\\a.png"}}}).ok());
  EXPECT_EQ(isla_rect(), placed);
  // The same request from the main window does not count as the island's page having started.
  ASSERT_TRUE(call("main", "isla_info").ok());
  sh_->run_pending();
  EXPECT_TRUE(sent("isla:files").empty()) << "nothing before the island's page has started";

  auto info = call("isla", "isla_info");
  ASSERT_TRUE(info.ok());
  EXPECT_EQ((*info)["style"], "pill");
  sh_->run_pending();
  EXPECT_EQ(payloads("isla:files"), (std::vector<Json>{Json{"C:\\c.mov", "C:\\a.png"}})) << "the latest files, once";
  // Once the page has started, even an empty list is sent straight away. The second isla_info that
  // follows must not send anything again.
  ASSERT_TRUE(call("main", "isla_convert_files", {{"paths", Json::array()}}).ok());
  ASSERT_TRUE(call("isla", "isla_info").ok());
  sh_->run_pending();
  EXPECT_EQ(payloads("isla:files"), (std::vector<Json>{Json{"C:\\c.mov", "C:\\a.png"}, Json::array()}))
      << "to a started page at once";

  // A window closed before its page started takes its files with it.
  isla::close_isla_window(*sh_);
  // This makes a new window whose page has not started, so d.mov is waiting when the window
  // closes. The next window's page must not receive it, and the count stays at two.
  ASSERT_TRUE(call("main", "isla_convert_files", {{"paths", {"C:\\d.mov"}}}).ok());
  isla::close_isla_window(*sh_);
  ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
  ASSERT_TRUE(call("isla", "isla_info").ok());
  sh_->run_pending();
  EXPECT_EQ(sent("isla:files").size(), 2u);

  // The window has to be gone first, or the call would reuse it and the injected creation failure
  // would not be reached.
  isla::close_isla_window(*sh_);
  ASSERT_TRUE(sim_->fail_next("create_window").ok());
  EXPECT_EQ(call("main", "isla_convert_files", {{"paths", {"C:\\c.mov"}}}).error(), "the window isla could not be created");
  EXPECT_EQ(sent("isla:files").size(), 2u);
}

}  // namespace
