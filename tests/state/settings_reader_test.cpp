/*
 * Checks how settings are read, from the text of a file and from a JSON value that a page has
 * sent. Text goes through read_settings, which sees each key as it is written and so can refuse a
 * repeated one; a value goes through settings_from_value, after parsing has already kept the last
 * of any repeats. The two also treat secrets differently: the text reader opens sealed keys with
 * files(), while the value reader takes a key as typed. Most tests run a table of inputs and look
 * at either the record or the error. Widget layouts have readers of their own, held to the same
 * rules.
 */
#include <gtest/gtest.h>

#include <functional>

#include "state/secrets.h"
#include "state/settings_json.h"
#include "state/widget_item.h"
#include "state_fixture.h"

using base::Json;
using state::Config;

namespace {

class SettingsReaderTest : public state_test::StateTest {};

// One input and what must come of it. The presence of check decides whether the reading has to
// succeed, so a case expected to fail passes nullptr there.
struct ReadCase {
  const char* what;
  std::string text;
  // Null: the reading must fail. Otherwise a check of the record read.
  std::function<bool(const Config&)> check;
  // Text that the error must contain. A case that gives none only has to fail, whatever the
  // message says.
  const char* error_part = "";
};

bool is_default(const Config& c) { return c == state::default_config(); }

// nested(3) gives [[[]]]. Around it the cases put an object, which is a level too: nested(126)
// makes 127 levels and is read, nested(127) makes 128 and is refused.
std::string nested(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += '[';
  for (int i = 0; i < levels; ++i) s += ']';
  return s;
}

}  // namespace

TEST_F(SettingsReaderTest, TypeRulesDuplicatesNullsAndUnknownKeys) {
  // Integer keys go by how the number is written: 30 is read, but 30.0 and 3e1 are refused, as is
  // 4294967296, one past the largest 32-bit value. An integer that fits is not clamped, so 500
  // stays. Float keys accept integers; 1e39 is too large for a float and becomes the end of the
  // key's range, while 1e400 is too large even for a double and fails. A repeated settings key or
  // widget field is an error, but unknown keys, text maps and opts allow repeats, and the last
  // value wins in maps and opts.
  const std::vector<ReadCase> cases = {
      {"empty object", "{}", is_default},
      {"empty array", "[]", is_default},
      {"unknown key, wrong case", R"({"Isla":false,"x":{"y":[1,{"z":null}]}})", is_default},
      {"unknown key given twice", R"({"foo":1,"foo":2})", is_default},
      {"missing keys keep defaults", R"({"dockSize":60})",
       [](const Config& c) { return c.dock_size == 60 && c.scene_fps == 30 && c.isla; }},
      {"key given twice", R"({"isla":false,"isla":true})", nullptr, "duplicate field `isla`"},
      {"bool", R"({"sound":true})", [](const Config& c) { return c.sound; }},
      {"bool from 0", R"({"sound":0})", nullptr, "`sound`"},
      {"bool from null", R"({"sound":null})", nullptr, "`sound`"},
      {"u32", R"({"sceneFps":30})", [](const Config& c) { return c.scene_fps == 30; }},
      {"u32 out of range stays as read", R"({"sceneFps":500})", [](const Config& c) { return c.scene_fps == 500; }},
      {"u32 largest", R"({"rotateMinutes":4294967295})",
       [](const Config& c) { return c.rotate_minutes == 4294967295u; }},
      {"u32 from 30.0", R"({"sceneFps":30.0})", nullptr, "`sceneFps`"},
      {"u32 from 3e1", R"({"sceneFps":3e1})", nullptr, "`sceneFps`"},
      {"u32 from a string of digits", R"({"sceneFps":"30"})", nullptr, "`sceneFps`"},
      {"u32 negative", R"({"rotateMinutes":-5})", nullptr, "negative"},
      {"u32 too large", R"({"rotateMinutes":4294967296})", nullptr, "`rotateMinutes`"},
      {"f32 from an integer", R"({"volume":1})", [](const Config& c) { return c.volume == 1.0f; }},
      {"f32 keeps its sign", R"({"volume":-0.25})", [](const Config& c) { return c.volume == -0.25f; }},
      {"f32 nearest float", R"({"dockMag":1.8})", [](const Config& c) { return c.dock_mag == 1.8f; }},
      {"f32 from null", R"({"volume":null})", nullptr, "`volume`"},
      {"f32 from a string", R"({"volume":"0.5"})", nullptr, "`volume`"},
      {"f32 beyond its range takes the end of the key's range", R"({"glassLevel":1e39})",
       [](const Config& c) { return c.glass_level == 1.0f; }},
      {"f32 beyond a double's range", R"({"glassLevel":-1e400})", nullptr, ""},
      {"text null", R"({"shortcutName":null})", nullptr, "`shortcutName`"},
      {"text from a number", R"({"lang":1})", nullptr, "`lang`"},
      {"text list", R"({"favorites":["a","b"]})",
       [](const Config& c) { return c.favorites == std::vector<std::string>{"a", "b"}; }},
      {"text list with a number", R"({"favorites":["a",1]})", nullptr, "`favorites`"},
      {"text list null", R"({"dockPinned":null})", nullptr, "`dockPinned`"},
      {"text map keeps the last of a name given twice", R"({"assignments":{"0":"a","0":"b"}})",
       [](const Config& c) { return c.assignments.at("0") == "b" && c.assignments.size() == 1; }},
      {"text map with a number", R"({"assignments":{"0":1}})", nullptr, "`assignments`"},
      {"text map from an array", R"({"assignments":[]})", nullptr, "`assignments`"},
      {"array form by position", R"([{"0":"x"},false])",
       [](const Config& c) {
         // Values fill the keys in field order, so the object goes to assignments and false to
         // pauseOnBattery. Keys past the end of a short array keep their defaults.
         return c.assignments.at("0") == "x" && !c.pause_on_battery && c.scene_fps == 30 && c.volume == 0.5f;
       }},
      {"top level string", R"("x")", nullptr, "invalid type"},
      {"top level null", "null", nullptr, "invalid type"},
      {"anything after the value", R"({} x)", nullptr, ""},
      {"comment", R"({/* c */})", nullptr, ""},
      {"trailing comma", R"({"isla":true,})", nullptr, ""},
      {"NaN literal", R"({"volume":NaN})", nullptr, ""},
      {"empty text", "", nullptr, ""},
      {"white space only", " \n\t ", nullptr, ""},
      {"byte-order mark", "\xEF\xBB\xBF{}", nullptr, ""},
      {"not UTF-8", "{\"fit\":\"\xFF\"}", nullptr, ""},
      {"cut short", R"({"isla":true,"dockSize":5)", nullptr, ""},
      {"127 levels", R"({"x":)" + nested(126) + "}", is_default},
      {"128 levels", R"({"x":)" + nested(127) + "}", nullptr, "127 levels"},
      {"layout null", R"({"widgetLayout":null})", nullptr, "`widgetLayout`"},
      {"layout object", R"({"widgetLayout":{}})", nullptr, "`widgetLayout`"},
      {"layout empty", R"({"widgetLayout":[]})", [](const Config& c) { return c.widget_layout.empty(); }},
      {"widget field given twice", R"({"widgetLayout":[{"id":"a","id":"b"}]})", nullptr, "duplicate field `id`"},
      {"widget x from a string", R"({"widgetLayout":[{"x":"1"}]})", nullptr, "`x`"},
      {"widget x not finite", R"({"widgetLayout":[{"x":1e400}]})", nullptr, ""},
      {"widget id null", R"({"widgetLayout":[{"id":null}]})", nullptr, "`id`"},
      {"widget nine values", R"({"widgetLayout":[["a","b",0,0,"s",null,null,null,1]]})", nullptr, "length"},
      {"widget duplicate inside opts keeps the last", R"({"widgetLayout":[{"opts":{"a":1,"a":2}}]})",
       [](const Config& c) { return c.widget_layout.at(0).opts == Json({{"a", 2}}); }},
  };
  for (const auto& c : cases) {
    auto r = state::read_settings(c.text, files());
    // An empty std::function converts to false, so nullptr in the table leads to the branch that
    // demands a failure.
    if (c.check) {
      // A fatal check, because the record may only be looked at after a successful reading. It
      // ends the whole table at the first case that breaks it.
      ASSERT_TRUE(r.ok()) << c.what << ": " << r.error();
      EXPECT_TRUE(c.check(r->config)) << c.what;
    } else {
      ASSERT_FALSE(r.ok()) << c.what;
      EXPECT_NE(r.error().find(c.error_part), std::string::npos) << c.what << ": " << r.error();
    }
  }
}

TEST_F(SettingsReaderTest, ArrayFormReadsEveryKeyByPositionAndRefusesAFiftyThirdValue) {
  // The full form written as an array of its values, then one value too many.
  Config c;
  // Values unlike the defaults, among them lang, the last key, make a reading that is shifted by
  // one position show up in the comparison.
  c.scene_fps = 99;
  c.lang = "fr";
  c.widget_layout.push_back({"w", "clock", 0.25, 0.5, "m", std::nullopt, std::nullopt, std::nullopt, {}});
  const Json as_object = state::settings_json(c, true, true);
  Json as_array = Json::array();
  // Members come out in field order, which is the order the array form expects.
  for (const auto& [k, v] : as_object.items()) as_array.push_back(v);
  ASSERT_EQ(as_array.size(), 52u);
  auto r = state::read_settings(base::to_json(as_array), files());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->config, c);

  // The array held all 52 values, so this one has no key to go to. Both the text reader and the
  // value reader must refuse it and not drop it.
  as_array.push_back(true);
  EXPECT_FALSE(state::read_settings(base::to_json(as_array), files()).ok());
  EXPECT_FALSE(state::settings_from_value(as_array).ok());
}

TEST_F(SettingsReaderTest, BothFloatFormsAreReadAndWhatIsWrittenReadsBack) {
  // Four spellings of one number. The last is an integer too large for 64 bits, and it must still
  // be read as a float.
  for (const char* text : {"1.5e+20", "1.5e20", "1.5E20", "150000000000000000000"}) {
    auto r = state::read_settings(std::string(R"({"volume":)") + text + "}", files());
    ASSERT_TRUE(r.ok()) << text << ": " << r.error();
    EXPECT_EQ(r->config.volume, 1.5e20f) << text;
  }
  // Includes the largest finite float, 3.4028235e38, and the smallest positive one, 1e-45. They
  // lie far outside the usual volume but fit a float, so they are kept and not pulled into the
  // key's range.
  for (float v : {0.0f, -0.0f, 0.1f, 0.5f, 1.8f, 1e-7f, 1.5e20f, 3.4028235e38f, 1e-45f, 123456.78f, 1e13f, 16777217.0f}) {
    Config c;
    c.volume = v;
    // Goes straight from value to value without any text between; the text form appears only in
    // the failure message.
    auto back = state::settings_from_value(state::settings_json(c, true, true));
    ASSERT_TRUE(back.ok()) << v;
    EXPECT_EQ(back->volume, v) << state::serialize_settings(c);
  }
}

TEST_F(SettingsReaderTest, ParsedValueTakesTheLastOfARepeatedKeyAndTheKeyAsTyped) {
  // A page's value was parsed before: a repeated name kept its last value there.
  Json v = Json::parse(R"({"widgetLayout":[{"id":"a","id":"b"}],"aiKey":"sk-typed"})");
  auto r = state::settings_from_value(v);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->widget_layout.at(0).id, "b");
  EXPECT_EQ(r->ai_key, "sk-typed");
  // A typed key has not been sealed yet, so there is no seal to keep with it.
  EXPECT_TRUE(r->ai_key_seal.text.empty());

  for (const char* bad : {R"({"sceneFps":-1})", R"({"sceneFps":30.5})", "null", "5"})
    EXPECT_FALSE(state::settings_from_value(Json::parse(bad)).ok()) << bad;
  // Neither number fits a float, so each takes the nearer end of its key's range: 1.0 at the top
  // for volume, 1.1 at the bottom for dockMag.
  auto beyond = state::settings_from_value(Json::parse(R"({"volume":1e39,"dockMag":-1e39})"));
  ASSERT_TRUE(beyond.ok()) << beyond.error();
  EXPECT_EQ(beyond->volume, 1.0f);
  EXPECT_EQ(beyond->dock_mag, 1.1f);
}

TEST_F(SettingsReaderTest, ReadingErrorsNeverQuoteASecret) {
  // The secret sits where the reading breaks off, has the wrong type, or was already read when a
  // later member fails. One text ends the secret with a backtick, the mark that error messages put
  // round field names.
  const std::vector<std::string> texts = {
      R"({"aiKey":"sk-SECRET)",                                   // cut short inside the key
      "{\"aiKey\":\"sk-SECRET\x01\"}",                            // a control character in it
      "{\"aiKey\":\"sk-SECRET\xFF\"}",                            // not UTF-8
      R"({"aiKey":"sk-SECRET" "more"})",                          // no comma after it
      R"({"aiKey":sk-SECRET})",                                   // not quoted
      R"({"aiKey":["sk-SECRET"]})",                               // wrong type
      R"({"widgetLayout":[{"opts":{"key":"sk-SECRET"},"x":"1"}]})",
      R"({"widgetLayout":[{"opts":{"key":"sk-SECRET`"}}],"isla":true,"isla":false})",
      R"({"widgetLayout":[{"opts":{"key":"sk-SECRET)",
  };
  for (const auto& t : texts) {
    auto r = state::read_settings(t, files());
    // Each text has to fail, or there would be no message to look at.
    ASSERT_FALSE(r.ok()) << t;
    EXPECT_EQ(r.error().find("SECRET"), std::string::npos) << r.error();
  }
}

TEST_F(SettingsReaderTest, WidgetLayoutFromTextAndFromAValue) {
  // The layout's own text reader, and the settings reader meeting the same text in config.json.
  using Reader = std::function<base::Result<std::vector<state::WidgetItem>>(const std::string&)>;
  // Both readers take the bare layout text, so a single set of checks holds them to the same
  // behaviour. The second one puts the text inside a settings object and passes on the error if
  // that reading fails.
  const std::vector<std::pair<const char*, Reader>> readers = {
      {"read_widget_item", [&](const std::string& text) { return state::read_widget_item(text, files()); }},
      {"read_settings",
       [&](const std::string& text) -> base::Result<std::vector<state::WidgetItem>> {
         QB_TRY(r, state::read_settings(R"({"widgetLayout":)" + text + "}", files()));
         return r->config.widget_layout;
       }},
  };
  for (const auto& [name, layout] : readers) {
    // Adds the reader's name to failures in this turn of the loop, since the checks are the same
    // for both.
    SCOPED_TRACE(name);
    // Five of the eight positions are given, in the order id, kind, x, y, size. The rest, text, tz
    // and opts, stay unset.
    auto one = layout(R"([["a","clock",0.1,0.2,"s"]])");
    ASSERT_TRUE(one.ok()) << one.error();
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0].id, "a");
    EXPECT_EQ((*one)[0].kind, "clock");
    EXPECT_EQ((*one)[0].x, 0.1);
    EXPECT_EQ((*one)[0].y, 0.2);
    EXPECT_EQ((*one)[0].size, "s");
    EXPECT_FALSE((*one)[0].text || (*one)[0].tz || (*one)[0].opts);

    // Unknown members are skipped whatever they contain, and a null text counts as no text.
    auto ignored = layout(R"([{"id":"a","color":"red","z":[1,2,{"q":1}],"text":null}])");
    ASSERT_TRUE(ignored.ok()) << ignored.error();
    EXPECT_FALSE((*ignored)[0].text);

    auto twice = layout(R"([{"id":"a","id":"b"}])");
    ASSERT_FALSE(twice.ok());
    EXPECT_NE(twice.error().find("duplicate field `id`"), std::string::npos) << twice.error();
    // Repeated names elsewhere, inside opts, keep their last value.
    auto in_opts = layout(R"([{"opts":{"c":1,"c":2}}])");
    ASSERT_TRUE(in_opts.ok()) << in_opts.error();
    EXPECT_EQ(base::to_json(*(*in_opts)[0].opts), R"({"c":2})");
    // The last entry has nine values for eight fields. The others have the wrong type at the top,
    // for an item or for tz.
    for (const char* bad : {"null", "{}", "[1]", R"([{"tz":5}])", R"([["a","b",0,0,"s",null,null,null,1]])"})
      EXPECT_FALSE(layout(bad).ok()) << bad;
  }
  // Tried only on the layout's own reader: inside the settings object, the x would no longer come
  // after the whole text.
  EXPECT_FALSE(state::read_widget_item(R"([] x)", files()).ok()) << "only white space may follow";

  // The value reader accepts the repeated id that both text readers refuse, because parsing has
  // already reduced it to "b".
  auto parsed = state::widget_item_from_value(Json::parse(R"([{"id":"a","id":"b"}])"));
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ((*parsed)[0].id, "b");
  for (const char* bad : {"null", "{}", "[1]", R"([{"tz":5}])"})
    EXPECT_FALSE(state::widget_item_from_value(Json::parse(bad)).ok()) << bad;
}

TEST_F(SettingsReaderTest, ServiceKeysAreOpenedFromTheFileAndTakenAsTypedFromAPage) {
  // Service keys are sealed in the same way as the AI key, so this makes a stored text that the
  // layout reader can open.
  auto sealed = state::protect_ai_key(files(), "wk-SERVICE");
  ASSERT_TRUE(sealed.ok()) << sealed.error();
  // The key is pasted in without escaping, so it must not contain a quote or a backslash.
  auto layout_text = [](const std::string& key) { return R"([{"id":"r","opts":{"key":")" + key + R"("}}])"; };
  // Pairs of the text stored in the file and the key expected after reading it. A sealed text that
  // cannot be opened gives an empty key and no error, so the rest of the layout is still read.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {*sealed, "wk-SERVICE"},
      {"wk-PLAIN", "wk-PLAIN"},  // an older file
      {std::string(state::kProtectedMarker) + "bm90IGEgc2VhbA==", ""},  // cannot be opened: no error
      {"", ""},
  };
  for (const auto& [stored, key] : cases) {
    auto file = state::read_widget_item(layout_text(stored), files());
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(*state::widget_service_key((*file)[0]), key) << stored;
    // The same text coming from a page is never opened, even when it starts with the marker, so
    // the expected key is the stored text itself.
    auto page = state::widget_item_from_value(Json::parse(layout_text(stored)));
    ASSERT_TRUE(page.ok()) << page.error();
    EXPECT_EQ(*state::widget_service_key((*page)[0]), stored) << "a page's key is taken as typed";
  }
}
