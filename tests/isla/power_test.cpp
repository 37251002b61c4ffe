// The charger and low-battery alerts from one power reading to the next, and the feed that
// raises them.
#include "desk/power_state.h"
#include "isla/media_feed.h"
#include "isla_fixture.h"
#include "platform/sim/control.h"

namespace {
using namespace isla_test;
using P = desk::PowerState;

// Steps the alert rules through sequences of power readings, then checks the same rules through
// the feed and the island's events. Each entry pairs one reading with the alerts and the power
// payload expected from it. The rules remember earlier readings, so an entry has meaning only in
// its place in the sequence.
struct Reading {
  P power;
  std::vector<std::string> alerts;  // "title|text|ms"
  Json sent;                        // the isla:power payload, or null when none is sent
  bool resend = false;
};

void run(const char* what, const std::vector<Reading>& readings) {
  // One object for the whole sequence, so each sequence starts with no earlier reading.
  isla::PowerAlerts alerts;
  int n = 0;
  for (const auto& r : readings) {
    const auto step = alerts.step(r.power, r.resend);
    std::vector<std::string> got;
    for (const auto& a : step.alerts) got.push_back(a.title + "|" + a.text + "|" + std::to_string(a.ms));
    EXPECT_EQ(got, r.alerts) << what << ", reading " << n;
    EXPECT_EQ(step.power.value_or(nullptr), r.sent) << what << ", reading " << n;
    ++n;
  }
}

Json info(bool ac, int pct) { return Json{{"ac", ac}, {"pct", pct}}; }
const P bat(int pct) { return {P::kOnBattery, pct}; }
const P ac(int pct) { return {P::kOnMains, pct}; }
const P none{P::kUnknown, 0};
const std::string kLow15 = "Low battery|15 % left|6000";

TEST(PowerAlerts, ChargerAndLowBatteryFollowTheReadings) {
  state::set_ui_lang(state::UiLang::kEnglish);
  // The first reading is sent but raises nothing, even at 15 %. The low-battery alert comes with
  // the second and is not repeated.
  run("start on battery at 15", {{bat(15), {}, info(false, 15)}, {bat(15), {kLow15}, nullptr}, {bat(15), {}, nullptr}});
  run("unplugged at 18", {{ac(18), {}, info(true, 18)},
                          {bat(18), {"Unplugged|18 % · wallpapers pause to save power|3500", "Low battery|18 % left|6000"},
                           info(false, 18)}});
  // The threshold is 20 % inclusive: 21 is quiet, 20 raises the alert, and 19 is already covered
  // by it.
  run("down to the threshold and past it", {{bat(21), {}, info(false, 21)},
                                            {bat(20), {"Low battery|20 % left|6000"}, info(false, 20)},
                                            {bat(19), {}, info(false, 19)}});
  // Once raised, the alert stays spent through 25 % and back to 19 %. Plugging in arms it again,
  // so unplugging at 15 % gives two alerts in one step, the charger's first.
  run("a rise does not re-arm, plugging in does",
      {{bat(19), {}, info(false, 19)},
       {bat(19), {"Low battery|19 % left|6000"}, nullptr},
       {bat(25), {}, info(false, 25)},
       {bat(19), {}, info(false, 19)},
       {ac(19), {"Charging|19 % battery|3500"}, info(true, 19)},
       {bat(15), {"Unplugged|15 % · wallpapers pause to save power|3500", kLow15}, info(false, 15)}});
  run("on mains when low", {{ac(10), {}, info(true, 10)}, {ac(10), {}, nullptr}, {ac(11), {}, info(true, 11)}});
  run("no battery", {{none, {}, nullptr}, {none, {}, nullptr}});
  // Without the reset, going from mains to battery would raise the unplugged alert here.
  run("an unknown reading in between counts as a first one",
      {{ac(50), {}, info(true, 50)}, {none, {}, nullptr}, {bat(15), {}, info(false, 15)}, {bat(15), {kLow15}, nullptr}});
  run("a resend sends an unchanged reading", {{ac(50), {}, info(true, 50)}, {ac(50), {}, info(true, 50), true}});

  state::set_ui_lang(state::UiLang::kFrench);
  run("French", {{bat(57), {}, info(false, 57)}, {ac(57), {"En charge|57 % de batterie|3500"}, info(true, 57)}});
  state::set_ui_lang(state::UiLang::kEnglish);
}

class PowerFeedTest : public IslaTest {};

TEST_F(PowerFeedTest, TheFeedRaisesTheAlertsOnTheIslandAndSendsThePowerAfterAWakeOnlyWithAMediaChange) {
  start();
  isla::register_now_playing_cache(*sh_);
  ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
  isla::MediaFeed feed(isla::Env{*sh_, *sim_, clock_, *isla_}, std::chrono::milliseconds(30));
  auto power = [&](const Json& p) { ASSERT_TRUE(sim::apply_control(*sim_, "power", p).ok()); };
  power({{"battery", true}, {"charger", true}, {"percent", 30}});
  feed.tick();
  // Only the charger changes; the level stays at 30 %, above the threshold, so one alert is
  // expected.
  power({{"charger", false}});
  feed.tick();
  const auto alerts = payloads("isla:alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(base::to_json(alerts[0]),
            R"({"icon":"battery","title":"Unplugged","text":"30 % · wallpapers pause to save power","ms":3500,"important":false})");
  EXPECT_EQ(sent("isla:alert")[0].label, "isla");
  power({{"percent", 20}});
  feed.tick();
  EXPECT_EQ(payloads("isla:alert").back()["icon"], "battery-low");
  EXPECT_EQ(payloads("isla:alert").back()["important"], true);
  // One payload for the first reading and one for each change, in order.
  EXPECT_EQ(payloads("isla:power"), (std::vector<Json>{info(true, 30), info(false, 30), info(false, 20)}));

  // After a wake: the media value is unchanged, so its step takes the flag and power is not sent.
  isla_->media_resend = true;
  feed.tick();
  EXPECT_EQ(payloads("isla:power").size(), 3u);
  // The only media event so far: nothing has played, and a null that never changed is sent just
  // because of the flag.
  EXPECT_EQ(payloads("isla:media"), (std::vector<Json>{nullptr})) << "the unchanged null, sent again";
  // With a media change in the same tick, the flag is still set for the power step.
  isla_->media_resend = true;
  ASSERT_TRUE(sim::apply_control(*sim_, "media_start", {{"title", "New"}, {"playing", false}}).ok());
  feed.tick();
  // The charger and level are as before, so this fourth payload can come only from the flag. The
  // media step had a change of its own to send and left the flag set.
  EXPECT_EQ(payloads("isla:power").size(), 4u);
}

}  // namespace
