// The battery page's details from the raw power status, and its sentence.
#include <gtest/gtest.h>

#include "control/battery.h"
#include "state/lang.h"

namespace {
using control::BatteryInfo;
using platform::SystemPowerStatus;

// Builds a raw status in the field order of the Windows structure. 0xFFFFFFFF means that a time is
// unknown, and the time on a full charge is always left so.
SystemPowerStatus status(std::uint8_t ac, std::uint8_t flag, std::uint8_t percent, std::uint8_t saver = 0,
                         std::uint32_t left = 0xFFFFFFFF) {
  return {ac, flag, percent, saver, left, 0xFFFFFFFF};
}

TEST(Battery, DetailsFromThePowerStatus) {
  struct Case {
    const char* what;
    std::optional<SystemPowerStatus> status;
    const char* json;
  };
  // The flag byte is a bit set: 128 means no battery and 8 means charging, so 8 | 1 counts as
  // charging. A percent of 255 is unknown and gives no details at all, even with a battery
  // present. For the mains byte only 1 counts as plugged.
  const Case cases[] = {
      {"the call failed", std::nullopt, "null"},
      {"no system battery", status(1, 128, 255), "null"},
      {"no battery, the percent given", status(1, 128, 100), "null"},
      {"unknown charge", status(0, 1, 255), "null"},
      {"full on mains", status(1, 1, 100),
       R"({"charging":false,"percent":100,"plugged":true,"saver":false,"secondsLeft":null})"},
      {"charging", status(1, 8 | 1, 87), R"({"charging":true,"percent":87,"plugged":true,"saver":false,"secondsLeft":null})"},
      {"saver on battery", status(0, 2, 20, 1, 5400),
       R"({"charging":false,"percent":20,"plugged":false,"saver":true,"secondsLeft":5400})"},
      {"mains unknown is not plugged", status(255, 1, 70),
       R"({"charging":false,"percent":70,"plugged":false,"saver":false,"secondsLeft":null})"},
      // 255 is "unknown", not every flag at once: neither charging nor without a battery.
      {"flags unknown", status(0, 255, 50, 0, 3600),
       R"({"charging":false,"percent":50,"plugged":false,"saver":false,"secondsLeft":3600})"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::to_json(control::battery_json(control::battery_info(c.status))), c.json) << c.what;
}

TEST(Battery, TimeLeftCarriesRoundedMinutesIntoTheHours) {
  // Seconds are rounded to the nearest minute before the split into hours: 3570 is 59.5 minutes
  // and becomes 60, hence 1 h 0 min, while 3569 stays at 59. The last row is the largest value
  // below the unknown marker. Adding 30 to it in 32 bits would wrap to 28 and give 0 h 0 min.
  const std::pair<std::uint32_t, control::TimeLeft> cases[] = {
      {7260, {2, 1}}, {3599, {1, 0}}, {3570, {1, 0}}, {3569, {0, 59}}, {29, {0, 0}}, {30, {0, 1}}, {0, {0, 0}},
      {7199, {2, 0}}, {4294967294u, {1193046, 28}},
  };
  for (const auto& [seconds, left] : cases) EXPECT_EQ(control::time_left(seconds), left) << seconds;
}

TEST(Battery, SentenceOfTheBatteryPage) {
  struct Case {
    std::optional<BatteryInfo> info;
    state::UiLang lang;
    const char* text;
  };
  // The values of a BatteryInfo are charging, percent, plugged, saver and seconds left. The 3599
  // row shows that the sentence uses the rounded time: 1 h 0 min, not 0 h 59 min.
  const Case cases[] = {
      {std::nullopt, state::UiLang::kEnglish, "This computer doesn't have a battery."},
      {BatteryInfo{false, 100, true, false, std::nullopt}, state::UiLang::kEnglish, "Fully charged and plugged in."},
      {BatteryInfo{true, 99, true, false, std::nullopt}, state::UiLang::kSpanish, "Enchufado, cargando."},
      {BatteryInfo{false, 50, false, false, 7260u}, state::UiLang::kEnglish, "About 2 h 1 min left on battery."},
      {BatteryInfo{false, 50, false, false, 3599u}, state::UiLang::kFrench, "Environ 1 h 0 min restantes sur batterie."},
      {BatteryInfo{false, 50, false, false, std::nullopt}, state::UiLang::kEnglish,
       "On battery. Windows is still working out how long is left."},
  };
  for (const auto& c : cases) {
    // The language is state shared by the whole process, so each row sets its own.
    state::set_ui_lang(c.lang);
    EXPECT_EQ(control::battery_sentence(c.info), c.text);
  }
  // Puts English back for tests that run later in this process. The loop uses EXPECT, so a wrong
  // sentence does not skip this line.
  state::set_ui_lang(state::UiLang::kEnglish);
}

}  // namespace
