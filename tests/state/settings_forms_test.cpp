/*
 * Checks the forms in which a settings record is written: compact text, indented text for the
 * file, shared text and the value handed to a window. A sample record with an AI key and a widget
 * service key is written, read back and compared as a whole, so a lost or altered setting shows up
 * as an inequality. The forms differ mainly in which secrets they carry, so the expected record is
 * edited to match before each comparison. The indented form seals the secrets through files(), and
 * the same files() is needed to open them again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "state/secrets.h"
#include "state/settings_json.h"
#include "state/widget_item.h"
#include "state_fixture.h"

using base::Json;
using state::Config;
using state::WidgetItem;

namespace {

class SettingsFormsTest : public state_test::StateTest {
 protected:
  // A record that differs from the defaults in every kind of value, with both kinds of secret.
  static Config rich() {
    Config c;
    c.assignments = {{"0", "builtin-seda"}, {"1", "w42"}};
    c.volume = 0.3f;
    c.scene_fps = 60;
    // Quotes, a slash and letters outside ASCII here, and control characters in the shortcut name
    // below, make the writer's escaping part of every round trip.
    c.favorites = {"a", "b\"quoted\"", "ñandú/ü"};
    c.dock_mag = 2.2f;
    c.shortcut_name = "line\nbreak\ttab\x01";
    c.ai_key = "sk-AIKEY-123";
    c.lang = "fr";
    WidgetItem revenue{"r1", "revenue", 0.5, 1, "m", std::nullopt, "Europe/Madrid",
                       Json{{"currency", "EUR"}, {"key", "wk-SERVICE-9"}}, {}};
    // Has no opts, so code that looks for a service key must cope with an item that cannot hold
    // one.
    WidgetItem notes{"n1", "notes", 0.1, 0.2, "s", "hola", std::nullopt, std::nullopt, {}};
    c.widget_layout = {revenue, notes};
    c.widgets = {"revenue", "notes"};
    return c;
  }
  // Only for a widget whose opts hold a text key. The notes item has null opts, so index 1 would
  // fail here.
  static std::string service_key(const Json& settings, std::size_t widget) {
    return settings["widgetLayout"][widget]["opts"]["key"].get<std::string>();
  }
};

}  // namespace

TEST_F(SettingsFormsTest, CompactFormOfTheDefaults) {
  const std::string s = state::serialize_settings(state::default_config());
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // text begins with this prefix.
  EXPECT_EQ(s.rfind(R"({"assignments":{},"pauseOnBattery":true,"sound":false,"volume":0.5,)", 0), 0u) << s;
  EXPECT_NE(s.find(R"("dockMag":1.8,)"), std::string::npos);
  EXPECT_NE(s.find(R"("sceneFps":30,)"), std::string::npos);
  // The last ten characters are exactly the lang member and the closing brace, which shows that
  // lang is written last.
  EXPECT_EQ(s.substr(s.size() - 10), R"("lang":""})");
  EXPECT_EQ(s.find_first_of(" \n"), std::string::npos);
  // Every key, in order.
  auto parsed = Json::parse(s);
  // Json keeps members in the order read, so walking them beside the field table checks the order
  // as well as the names.
  ASSERT_EQ(parsed.size(), 52u);
  std::size_t i = 0;
  for (const auto& [k, v] : parsed.items()) EXPECT_EQ(k, state::config_fields()[i++].name);
}

TEST_F(SettingsFormsTest, IndentedFormOfTheDefaults) {
  auto text = state::serialize_settings_pretty(state::default_config(), files());
  ASSERT_TRUE(text.ok());
  // Two spaces for each level, and an empty object or list stays on one line.
  EXPECT_EQ(text->rfind("{\n  \"assignments\": {},\n  \"pauseOnBattery\": true,\n", 0), 0u) << *text;
  EXPECT_NE(text->find("\n  \"widgetLayout\": [],\n"), std::string::npos);
  EXPECT_NE(text->find("\n  \"volume\": 0.5,\n"), std::string::npos);
  EXPECT_TRUE(text->ends_with(",\n  \"lang\": \"\"\n}")) << *text;
}

TEST_F(SettingsFormsTest, EachFormRoundTripsWithItsSecrets) {
  const Config c = rich();

  // Full form (main): the AI key as stored, widget keys empty.
  auto full = state::settings_from_value(Json::parse(state::serialize_settings(c)));
  ASSERT_TRUE(full.ok()) << full.error();
  // widget_service_key points into the item's own opts, so writing through it changes expect
  // itself. Only the revenue widget has such a key.
  Config expect = c;
  *state::widget_service_key(expect.widget_layout[0]) = "";
  EXPECT_EQ(*full, expect);

  // Shared forms: never the AI key; widget keys only with the switch.
  for (bool keys : {false, true}) {
    auto shared = state::settings_from_value(Json::parse(state::serialize_settings_shared(c, keys)));
    ASSERT_TRUE(shared.ok()) << shared.error();
    // Starts from the full record again on each turn, since the two switch settings need different
    // edits.
    Config e = c;
    e.ai_key.clear();
    if (!keys) *state::widget_service_key(e.widget_layout[0]) = "";
    EXPECT_EQ(*shared, e) << keys;
  }

  // Indented form: neither secret in the clear; both back when read by the same user.
  auto text = state::serialize_settings_pretty(c, files());
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text->find("AIKEY"), std::string::npos);
  EXPECT_EQ(text->find("SERVICE"), std::string::npos);
  // The stored value begins with the marker, by which a reader tells a sealed key from a plain
  // one.
  EXPECT_NE(text->find(std::string("\"aiKey\": \"") + std::string(state::kProtectedMarker)), std::string::npos);
  auto back = state::read_settings(*text, files());
  ASSERT_TRUE(back.ok()) << back.error();
  // Both secrets were written sealed, so the reading has no plain one to report.
  EXPECT_FALSE(back->plain_secret);
  EXPECT_EQ(back->config.ai_key, c.ai_key);
  EXPECT_EQ(*state::widget_service_key(back->config.widget_layout[0]), "wk-SERVICE-9");
  // Opening a sealed key also leaves its seal in the record. The original has none, so they are
  // cleared before comparing.
  Config without_seals = back->config;
  without_seals.ai_key_seal = {};
  for (auto& w : without_seals.widget_layout) w.key_seal = {};
  EXPECT_EQ(without_seals, c);
}

TEST_F(SettingsFormsTest, EveryWindowGetsOnlyTheSecretsItUses) {
  const Config c = rich();
  struct Case {
    const char* label;
    bool ai_key;
    bool service_key;
  };
  // A wall label counts only when a number follows the dash: wall-0 and wall-12 get the service
  // keys, wall-x gets nothing. No window in the table gets both kinds of secret.
  for (const Case& w : {Case{"main", true, false}, Case{"wall-0", false, true}, Case{"wall-12", false, true},
                        Case{"wedit", false, true}, Case{"dock", false, false}, Case{"menubar", false, false},
                        Case{"control", false, false}, Case{"isla", false, false}, Case{"start", false, false},
                        Case{"wall-x", false, false}}) {
    const Json j = state::settings_for_window(c, w.label);
    // The window's value must match the text form byte for byte, so the two ways of leaving out
    // secrets cannot drift apart.
    EXPECT_EQ(base::to_json(j),
              w.ai_key ? state::serialize_settings(c) : state::serialize_settings_shared(c, w.service_key))
        << w.label;
    EXPECT_EQ(j["aiKey"], w.ai_key ? "sk-AIKEY-123" : "") << w.label;
    EXPECT_EQ(service_key(j, 0), w.service_key ? "wk-SERVICE-9" : "") << w.label;
    // Only the key is blanked; the other members of opts still reach every window.
    EXPECT_EQ(j["widgetLayout"][0]["opts"]["currency"], "EUR") << w.label;
    EXPECT_EQ(j["widgetLayout"][1]["opts"], nullptr) << "an item without opts is sent unchanged";
    EXPECT_EQ(j.size(), 52u);
  }
}

TEST_F(SettingsFormsTest, WidgetItemForms) {
  // Wraps the layout in a settings object and reads it as config.json would be read. A failure is
  // recorded and gives an empty list, so the test goes on.
  auto read = [&](const char* text) {
    auto r = state::read_settings(std::string(R"({"widgetLayout":)") + text + "}", files());
    EXPECT_TRUE(r.ok()) << text;
    return r.ok() ? r->config.widget_layout : std::vector<WidgetItem>{};
  };
  // Every member is written even if it was not given, with null for the optional ones.
  EXPECT_EQ(base::to_json(state::widget_layout_json(read("[{}]"), true)),
            R"([{"id":"","kind":"","x":0.0,"y":0.0,"size":"","text":null,"tz":null,"opts":null}])");
  EXPECT_EQ(base::to_json(state::widget_layout_json(read(R"([{"id":"a","x":1}])"), true)),
            R"([{"id":"a","kind":"","x":1.0,"y":0.0,"size":"","text":null,"tz":null,"opts":null}])");
  // opts: objects by key, integers kept, other numbers as floats.
  auto sorted = read(R"([{"opts":{"b":1,"a":{"d":2,"c":3},"n":[1.0,1e2,-7]}}])");
  EXPECT_EQ(base::to_json(*sorted.at(0).opts), R"({"a":{"c":3,"d":2},"b":1,"n":[1.0,100.0,-7]})");

  // The indented form puts every member on its own line, opts too.
  Config c;
  c.widget_layout = read(R"([{"id":"a","opts":{"k":{}}}])");
  auto text = state::serialize_settings_pretty(c, files());
  ASSERT_TRUE(text.ok());
  EXPECT_NE(text->find("  \"widgetLayout\": [\n    {\n      \"id\": \"a\",\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("      \"opts\": {\n        \"k\": {}\n      }\n    }\n  ],\n"), std::string::npos) << *text;
}

TEST_F(SettingsFormsTest, FloatsAreWrittenAsTheirShortestDigits) {
  // 1.8f widened to a double would print as 1.7999999523162842. The shortest digits that still
  // give the same float are written instead, and whole numbers keep their ".0".
  const std::vector<std::pair<float, const char*>> cases = {
      {1.8f, "1.8"}, {0.5f, "0.5"}, {1.0f, "1.0"}, {0.0f, "0.0"}, {100.0f, "100.0"}, {2.4f, "2.4"}, {0.1f, "0.1"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(base::to_json(state::f32_json(v)), text) << v;
  // A float set by hand to something that is not finite is not written as null.
  Config c;
  // JSON has no form for NaN or infinity, so the key's default is written: 0.5 for volume and 1.8
  // for dockMag.
  c.volume = std::nanf("");
  c.dock_mag = INFINITY;
  auto j = state::settings_json(c, true, true);
  EXPECT_EQ(base::to_json(j["volume"]), "0.5");
  EXPECT_EQ(base::to_json(j["dockMag"]), "1.8");
}
