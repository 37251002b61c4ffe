// The radios: reading one kind's state, listing them through Windows' calls (which can fail or
// never answer) and switching one on or off, including the failures Windows reports.
#include <stdexcept>

#include "control/radios.h"
#include "net_fixture.h"

namespace {
using base::Json;
using namespace control_test;

// A radio whose reads give fixed answers.
class FixedRadio final : public platform::Radio {
 public:
  // Checks how radios are read, listed and switched, first with fixed objects and then through the
  // sim's radio API. radio_state picks an answer out of a list, list_radios obtains that list from
  // asynchronous calls under a time limit, and set_radio switches one radio and reports the
  // outcome as a message. The sim tests set a radio list, an access status or a fault, make the
  // call, and compare the result with the sim's snapshot. A fault must be cleared after its case,
  // or it could reach the next one.
  FixedRadio(base::Result<int> kind, base::Result<int> state) : kind_(std::move(kind)), state_(std::move(state)) {}
  base::Result<int> kind() override { return kind_; }
  base::Result<int> state() override { return state_; }
  // radio_state reads and does not switch, so an error is enough here.
  base::Result<platform::Async<int>> set_state(int) override { return base::err("not here"); }

 private:
  base::Result<int> kind_;
  base::Result<int> state_;
};

TEST(RadioState, TheFirstRadioOfTheKindDecides) {
  const auto bad = base::err("unreadable");
  struct Radio {
    base::Result<int> kind;
    base::Result<int> state;
  };
  struct Case {
    const char* name;
    std::vector<Radio> radios;
    std::optional<bool> wifi;
    std::optional<bool> bluetooth;
  };
  // Kind 1 is Wi-Fi and 3 is Bluetooth, and state 1 alone counts as on. The first radio of a kind
  // settles the answer, so {1, 2} before {1, 1} gives off. An unreadable kind cannot be matched
  // and is skipped, but an unreadable state belongs to a radio that exists, so it reads as off and
  // not as missing.
  const Case cases[] = {
      {"no radios", {}, std::nullopt, std::nullopt},
      {"both on", {{1, 1}, {3, 1}}, true, true},
      {"first Wi-Fi off, second on", {{1, 2}, {1, 1}}, false, std::nullopt},
      {"an unreadable kind is passed over", {{bad, 1}, {1, 1}, {3, 2}}, true, false},
      {"an unreadable state reads off", {{1, bad}, {3, 0}}, false, false},
      {"other kinds are not radios of ours", {{2, 1}, {4, 1}, {0, 1}}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    platform::RadioList list;
    // The list owns its radios through unique pointers, so a new one is built for each case.
    for (const auto& r : c.radios) list.push_back(std::make_unique<FixedRadio>(r.kind, r.state));
    EXPECT_EQ(control::radio_state(list, platform::kRadioKindWifi), c.wifi) << c.name;
    EXPECT_EQ(control::radio_state(list, platform::kRadioKindBluetooth), c.bluetooth) << c.name;
  }
}

class RadiosTest : public NetTest {
 protected:
  // The short limit is what ends the hanging cases; each wait that hangs costs the test about 20
  // ms.
  platform::RadioList list() { return control::list_radios(sim_->radio_api(), kShort); }
  std::optional<bool> wifi() { return control::radio_state(list(), platform::kRadioKindWifi); }
};

TEST_F(RadiosTest, ListsTheRadiosAndGoesOnWhateverTheAccessRequestDoes) {
  struct Case {
    const char* name;
    Json fault;  // null: none
    std::size_t count;
  };
  // A refused or unanswered access request still leaves both radios listed. When the listing
  // itself fails or takes too long the result is an empty list, not an error; the delayed answer
  // at 500 ms comes well after the 20 ms limit.
  const Case cases[] = {
      {"as they are", nullptr, 2},
      {"access request fails", {{"call", "request_access"}, {"kind", "fail"}}, 2},
      {"access request never answers", {{"call", "request_access"}, {"kind", "hang"}}, 2},
      {"radios fail", {{"call", "get_radios"}, {"kind", "fail"}}, 0},
      {"radios never answer", {{"call", "get_radios"}, {"kind", "hang"}}, 0},
      {"radios answer after the limit", {{"call", "get_radios"}, {"kind", "delay"}, {"ms", 500}}, 0},
  };
  for (const auto& c : cases) {
    if (!c.fault.is_null()) control("radio_fault", c.fault);
    EXPECT_EQ(list().size(), c.count) << c.name;
    if (!c.fault.is_null()) control("radio_fault", {{"call", c.fault["call"]}, {"kind", "none"}});
  }
  control("radios", {{"radios", Json::array({{{"kind", "bluetooth"}, {"on", false}}})}});
  // Read once and asked twice, so both answers describe the same moment. The Wi-Fi radio is absent
  // and has no value, while Bluetooth is present and off.
  const auto radios = list();
  EXPECT_EQ(control::radio_state(radios, platform::kRadioKindWifi), std::nullopt);
  EXPECT_EQ(control::radio_state(radios, platform::kRadioKindBluetooth), false);
}

TEST_F(RadiosTest, SwitchingARadioReportsWhatHappened) {
  const char* kTimeout = "This operation returned because the timeout period expired. (0x800705B4)";
  struct Case {
    const char* name;
    Json radios;     // null: a Wi-Fi and a Bluetooth radio, both on
    const char* access;
    Json fault;      // null: none
    int k;
    bool on;
    state::UiLang lang;
    std::string error;  // empty: success
    Json after;         // the radios afterwards
  };
  const Json both_on = Json::array({{{"kind", "wifi"}, {"on", true}}, {{"kind", "bluetooth"}, {"on", true}}});
  const Json wifi_off = Json::array({{{"kind", "wifi"}, {"on", false}}, {{"kind", "bluetooth"}, {"on", true}}});
  const Json bt_off = Json::array({{{"kind", "wifi"}, {"on", true}}, {{"kind", "bluetooth"}, {"on", false}}});
  const Json wifi_only = Json::array({{{"kind", "wifi"}, {"on", true}}});
  // The number k selects the radio, 0 for Wi-Fi and 1 for Bluetooth. A list that fails or does not
  // arrive gives the same message as a missing radio, while a denial has its own. Failing to start
  // the switch and failing during it are separate faults, each reported with its own text. Each
  // failing case expects the radios as they were before.
  const Case cases[] = {
      {"Wi-Fi off", nullptr, "allowed", nullptr, 0, false, state::UiLang::kEnglish, "", wifi_off},
      {"Bluetooth off then on", bt_off, "allowed", nullptr, 1, true, state::UiLang::kEnglish, "", both_on},
      {"no Bluetooth radio", wifi_only, "allowed", nullptr, 1, false, state::UiLang::kEnglish,
       "This computer doesn't have that connection", wifi_only},
      {"no Bluetooth radio, Spanish", wifi_only, "allowed", nullptr, 1, false, state::UiLang::kSpanish,
       "Este equipo no tiene esa conexión", wifi_only},
      {"radios unreadable", nullptr, "allowed", {{"call", "get_radios"}, {"kind", "fail"}}, 0, false, state::UiLang::kFrench,
       "Cet ordinateur n'a pas cette connexion", both_on},
      {"denied by the user", nullptr, "denied_by_user", nullptr, 0, false, state::UiLang::kEnglish,
       "Windows didn't allow changing this connection", both_on},
      {"denied by the system", nullptr, "denied_by_system", nullptr, 1, false, state::UiLang::kFrench,
       "Windows n'a pas permis de changer cette connexion", both_on},
      {"the call fails", nullptr, "allowed", {{"call", "set_state_call"}, {"kind", "fail"}}, 0, false, state::UiLang::kEnglish,
       "set_state_call failed (0x80004005)", both_on},
      {"the operation fails", nullptr, "allowed", {{"call", "set_state"}, {"kind", "fail"}}, 0, false, state::UiLang::kEnglish,
       "set_state failed (0x80004005)", both_on},
      {"the operation never completes", nullptr, "allowed", {{"call", "set_state"}, {"kind", "hang"}}, 1, false,
       state::UiLang::kEnglish, kTimeout, both_on},
      {"the radio list never comes", nullptr, "allowed", {{"call", "get_radios"}, {"kind", "hang"}}, 1, false,
       state::UiLang::kEnglish, "This computer doesn't have that connection", both_on},
  };
  for (const auto& c : cases) {
    // The radios and the access status are set afresh for each case, because an earlier one may
    // have switched a radio or denied access.
    control("radios", {{"radios", c.radios.is_null() ? both_on : c.radios}});
    control("radio_access", {{"status", c.access}});
    if (!c.fault.is_null()) control("radio_fault", c.fault);
    state::set_ui_lang(c.lang);
    // The language has to be set before this call, since the message is made here.
    const auto s = control::set_radio(sim_->radio_api(), c.k, c.on, kShort);
    EXPECT_EQ(s.ok() ? "" : s.error(), c.error) << c.name;
    if (!c.fault.is_null()) control("radio_fault", {{"call", c.fault["call"]}, {"kind", "none"}});
    // A success message alone would not prove the switch, nor an error that nothing changed, so
    // the sim's own radio list is compared in both cases.
    EXPECT_EQ(snapshot("radios")["radios"], c.after) << c.name;
  }
}

// A radio API whose listing throws, as a broken binding would.
class ThrowingRadios final : public platform::RadioApi {
 public:
  // Both calls throw, so it does not matter which of them set_radio makes first.
  base::Result<platform::Async<int>> request_access() override { throw std::runtime_error("broken"); }
  base::Result<platform::Async<platform::RadioList>> get_radios() override { throw std::runtime_error("broken"); }
};

TEST(SetRadio, AThreadThatEndsAbnormallyGivesError) {
  ThrowingRadios radios;
  // No limit is passed, so the default applies. The exception must not reach the caller; it comes
  // back as a plain "error", the same answer a throwing device call gives.
  const auto s = control::set_radio(radios, 0, true);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "error");
}

}  // namespace
