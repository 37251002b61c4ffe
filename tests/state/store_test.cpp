/*
 * Tests how settings and the wallpaper library are read from and written to config.json and
 * library.json, and the in-memory forms the library's text is built from. The StoreTest cases
 * share one pattern: put a file in a temporary folder, run load_state, then check both the
 * returned AppStateData and what now lies on disk, often followed by save_state and a second load.
 * Keys in the settings pass through the simulated platform's protection, which some cases make
 * fail or run as another user. The ItemForms cases need no folder: they hold the library writer,
 * the packed item copies and the incrementally updated text against the plain JSON writer or the
 * items themselves.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "state/builtin.h"
#include "state/secrets.h"
#include "state/settings_json.h"
#include "state/store.h"
#include "state_fixture.h"

using base::Json;
using state::AppStateData;
using state::Config;
namespace fs = std::filesystem;

namespace {

// Works in dir_, which lies under the fixture's temporary root, so no test sees another's files.
// The helpers read and write there directly, without the store, so that a test can set up damaged
// files and compare exact bytes.
class StoreTest : public state_test::StateTest {
 protected:
  // Pins the display language before any load, so results do not depend on what an earlier test
  // chose, and makes the folder, because most tests place a file there before load_state first
  // runs.
  void SetUp() override {
    state::set_ui_lang(state::UiLang::kEnglish);
    fs::create_directories(dir_);
  }
  // A failed ASSERT here returns from this helper alone; the test that called it goes on, already
  // marked as failed.
  void write(const char* name, const std::string& text) { ASSERT_TRUE(base::write_file_atomic(dir_ / name, text).ok()); }
  // A file that cannot be read gives the text "<missing>", so a comparison fails with a readable
  // message instead of stopping the test.
  std::string file(const char* name) { return state_test::read_text(dir_ / name); }
  // A file that exists, for items' src.
  std::string media(const std::string& name) {
    const fs::path p = dir_ / "library" / name;
    fs::create_directories(p.parent_path());
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void and this one
    // returns the path.
    EXPECT_TRUE(base::write_file_atomic(p, "data").ok());
    return p.string();
  }
  // load_state puts six built-in wallpapers before the user's items. The subtraction is unsigned:
  // a list shorter than six would give a huge number, not a negative one.
  std::size_t user_items(const AppStateData& d) { return d.library.size() - 6; }
};

// Returns prefix0 up to prefix(n-1); with n = 3 and "a" that is a0, a1, a2. The number in an entry
// shows which part of a list was kept.
std::vector<std::string> numbered_keys(const std::string& prefix, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

}  // namespace

// Loading makes the folders but writes no settings file; both JSON files appear with the first
// save_state. A library of built-ins alone is saved as an empty list, since those items are not
// stored.
TEST_F(StoreTest, FirstStartMakesTheFoldersAndTheFirstSaveBothFiles) {
  // SetUp has already made the folder, so it is removed again to get a true first start.
  fs::remove_all(dir_);
  AppStateData d = state::load_state(dir_, files());
  EXPECT_TRUE(fs::is_directory(dir_ / "library" / "thumbs"));
  EXPECT_FALSE(fs::exists(dir_ / "config.json"));
  EXPECT_EQ(d.config, state::default_config());
  EXPECT_EQ(d.library, state::builtin_wallpapers());
  EXPECT_EQ(d.dir, dir_);
  EXPECT_TRUE(d.monitors.empty() && d.statuses.empty());

  state::save_state(d);
  EXPECT_EQ(file("library.json"), "[]");
  auto pretty = state::serialize_settings_pretty(d.config, files());
  EXPECT_EQ(file("config.json"), *pretty);
}

// Puts one oversized or invalid value after another into a single file, to show that each is dealt
// with by itself: lists are cut, bad entries dropped, bad fields reset, and the plain settings
// beside them survive.
TEST_F(StoreTest, ASettingsFilePastItsBoundsIsBroughtWithinThemAndKeepsEveryOtherSetting) {
  Json saved = {{"sceneFps", 60}, {"dockSize", 70}, {"weatherCity", "Lyon"}, {"lang", "fr"}, {"isla", false}};
  saved["dockPinned"] = numbered_keys("C:\\Apps\\app", 150000);
  saved["favorites"] = {"w1", std::string(300, 'f'), "w2"};
  saved["shortcutName"] = std::string(3000, 's');
  // A braced list whose elements are all pairs starting with a string becomes a JSON object, so
  // this is a map with the keys "0" and "1", not a list of lists.
  saved["assignments"] = {{"0", "w1"}, {"1", std::string(300, 'a')}};
  Json opts = {{"q", std::string(5000, 'q')}};
  saved["widgetLayout"] = Json::array({
      {{"id", "a"}, {"kind", "notes"}, {"x", 1e308}, {"y", -3}, {"size", "xxl"}, {"text", std::string(100000, 't')}},
      {{"id", "a"}, {"kind", "clock"}},                                     // the id again: left out
      {{"id", "b"}, {"kind", "world"}, {"size", "m"}, {"tz", std::string(300, 'z')}, {"opts", opts}},
      {{"id", std::string(300, 'i')}, {"kind", "clock"}},                   // an id past its bound: left out
  });
  // Makes 304 widgets in all: the four above and these 300. Two of the four are left out, which
  // leaves 302, still above the 256 that are kept.
  for (int i = 0; i < 300; ++i) saved["widgetLayout"].push_back({{"id", "n" + std::to_string(i)}, {"kind", "clock"}, {"size", "s"}});
  const std::string text = saved.dump(2);
  write("config.json", text);

  state_test::CaptureCerr cerr;
  state::AppStateData d = state::load_state(dir_, files());
  const Config& c = d.config;
  EXPECT_EQ(c.scene_fps, 60u);
  EXPECT_EQ(c.dock_size, 70u);
  EXPECT_EQ(c.weather_city, "Lyon");
  EXPECT_EQ(c.lang, "fr");
  EXPECT_FALSE(c.isla);
  // 150000 pins are cut to the first 256, numbered 0 to 255, so the last one kept is app255.
  ASSERT_EQ(c.dock_pinned.size(), 256u);
  EXPECT_EQ(c.dock_pinned.back(), "C:\\Apps\\app255") << "the first pins are kept";
  // In a list the overlong entry alone disappears and its neighbours close up; a single overlong
  // text such as the shortcut name becomes empty instead.
  EXPECT_EQ(c.favorites, (std::vector<std::string>{"w1", "w2"}));
  EXPECT_EQ(c.shortcut_name, "");
  EXPECT_EQ(c.assignments, (std::map<std::string, std::string>{{"0", "w1"}}));

  ASSERT_EQ(c.widget_layout.size(), 256u);
  const state::WidgetItem& a = c.widget_layout[0];
  EXPECT_EQ(a.id, "a");
  // Positions are brought to the nearer end of 0 to 1: 1e308 becomes 1 and -3 becomes 0. The
  // unknown size "xxl" falls back to "s".
  EXPECT_EQ(a.x, 1.0);
  EXPECT_EQ(a.y, 0.0);
  EXPECT_EQ(a.size, "s");
  // An overlong optional field is dropped as a whole, not cut short; the widget itself stays. The
  // same holds for tz and opts of the next one.
  EXPECT_EQ(a.text, std::nullopt);
  const state::WidgetItem& b = c.widget_layout[1];
  EXPECT_EQ(b.id, "b");
  EXPECT_EQ(b.size, "m");
  EXPECT_EQ(b.tz, std::nullopt);
  EXPECT_EQ(b.opts, std::nullopt);
  // Widgets a and b take two of the 256 places, which leaves 254 for n0 to n253.
  EXPECT_EQ(c.widget_layout.back().id, "n253");

  // The file as it was is kept aside, and the one in place holds what is in force.
  EXPECT_EQ(file("config.json.bad"), text);
  // No save_state has run here, so load_state itself wrote the corrected file. Reading it back
  // must give the same settings, or the next start would correct it again.
  auto again = state::read_settings(file("config.json"), files());
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again->config, c);
}

// Unlike values out of bounds, a fault in the text or in a value's type costs the whole file: even
// a well-formed "isla":false beside it is not taken over.
TEST_F(StoreTest, AnUnreadableSettingsFileIsKeptAsideAndTheDefaultsAreUsed) {
  // The last three are well-formed enough for a lenient parser, so they check that reading is
  // strict about repeated keys, number types and text after the value.
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"empty", ""},
      {"white space", "  \n"},
      {"byte-order mark", "\xEF\xBB\xBF{}"},
      {"not UTF-8", "{\"fit\":\"\xC3\x28\"}"},
      {"cut short", "{\n  \"assignments\": {},\n  \"pauseOnBattery\": fal"},
      {"a key twice", R"({"isla":false,"isla":true})"},
      {"a float for a whole number", R"({"sceneFps":30.0,"isla":false})"},
      {"after the value", R"({"isla":false} {})"},
  };
  for (const auto& [what, text] : bad) {
    write("config.json", text);
    // Clears the copy of the case before, so the check below can match nothing but this case's
    // file.
    fs::remove(dir_ / "config.json.bad");
    AppStateData d = state::load_state(dir_, files());
    EXPECT_EQ(d.config, state::default_config()) << what;
    // The damaged file is moved away, not copied, and nothing takes its place until the next save.
    EXPECT_FALSE(fs::exists(dir_ / "config.json")) << what;
    EXPECT_EQ(file("config.json.bad"), text) << what;
    state::save_state(d);
    EXPECT_EQ(file("config.json.bad"), text) << what << ": the next save leaves the kept file alone";
  }
}

// The newest copy is always name.bad and older ones move up to .bad.1, .bad.2 and so on, so after
// seven starts .bad holds "broken 7" and .bad.1 holds "broken 6".
TEST_F(StoreTest, EachDamagedStartKeepsItsOwnCopyUpToTheLatestFew) {
  for (int start = 1; start <= 7; ++start) {
    write("config.json", "{broken " + std::to_string(start));
    write("library.json", "[broken " + std::to_string(start));
    // Nothing is saved between the rounds, so the defaults come from this load's failure and not
    // from a file written by an earlier round.
    EXPECT_EQ(state::load_state(dir_, files()).config, state::default_config());
  }
  for (const std::string name : {"config.json", "library.json"}) {
    const char open = name[0] == 'c' ? '{' : '[';
    EXPECT_EQ(file((name + ".bad").c_str()), open + std::string("broken 7")) << name << ": the latest";
    // With .bad itself, the names up to kKeptAside - 1 make kKeptAside copies. Seven starts show a
    // copy being dropped while that constant is below 7; if it is raised, raise the number of
    // starts too, as 7 - i would otherwise run down to texts never written.
    for (int i = 1; i < base::kKeptAside; ++i)
      EXPECT_EQ(file((name + ".bad." + std::to_string(i)).c_str()), open + std::string("broken ") + std::to_string(7 - i))
          << name << " " << i;
    EXPECT_FALSE(fs::exists(dir_ / (name + ".bad." + std::to_string(base::kKeptAside)))) << name << ": the oldest dropped";
  }
}

// Two kinds of refusal: a list can still be read as settings by position and is written back at
// once as an object, while plain text or an oversized file leaves the defaults and no new file.
TEST_F(StoreTest, SettingsThatAreNoRecordAndFilesTooLargeAreKeptAside) {
  // The files' size limits; white space makes a file of any length.
  const std::size_t limit = 8u << 20, library_limit = 64u << 20;
  // Spaces after a JSON value are allowed, so the padded text stays valid and its length is the
  // one thing that can make it fail.
  auto padded = [](std::string text, std::size_t size) {
    text.resize(size, ' ');
    return text;
  };
  struct Case {
    const char* what;
    const char* name;
    std::string text;
    bool saved_again;      // the settings read from it are in config.json at once
    Json fit;              // the `fit` in force afterwards
  };
  // In the second list "contain" stands fifth, the place of fit; the empty list has no values, so
  // fit takes its default, "cover".
  const Case cases[] = {
      {"settings as an empty list", "config.json", "[]", true, "cover"},
      {"settings as a list of values", "config.json", R"([{}, false, false, 0.5, "contain"])", true, "contain"},
      {"settings as text", "config.json", R"("contain")", false, "cover"},
      {"settings one byte over the limit", "config.json", padded(R"({"fit":"contain"})", limit + 1), false, "cover"},
      {"a library one byte over its limit", "library.json", padded("[]", library_limit + 1), false, "cover"},
  };
  for (const auto& c : cases) {
    // Starts each case from an empty folder, so that a config.json or .bad file found afterwards
    // comes from this case.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write(c.name, c.text);
    AppStateData d = state::load_state(dir_, files());
    EXPECT_EQ(Json(d.config.fit), c.fit) << c.what;
    EXPECT_EQ(file((std::string(c.name) + ".bad").c_str()), c.text) << c.what;
    EXPECT_EQ(fs::exists(dir_ / "config.json"), c.saved_again) << c.what;
    if (!c.saved_again) continue;
    // Parsing with exceptions off gives a discarded value on bad text, which is no object, so the
    // next check fails cleanly instead of throwing.
    const Json saved = Json::parse(file("config.json"), nullptr, false);
    EXPECT_TRUE(saved.is_object() && saved["fit"] == c.fit) << c.what << ": saved as a record";
  }
  // Up to the limit a file is read as before.
  write("config.json", padded(R"({"fit":"contain"})", limit));
  // Exactly 8 MiB, 8388608 bytes, is still accepted; the case above with one byte more was not.
  EXPECT_EQ(state::load_state(dir_, files()).config.fit, "contain");
  // This relies on the last case above being the library one: a settings case in that place would
  // have left a config.json.bad in the folder.
  EXPECT_FALSE(fs::exists(dir_ / "config.json.bad"));
}

// Shows which saved items are taken: extra keys are ignored, a built-in copy or an item whose src
// does not exist is skipped without fault, and an item may also be a list of its nine fields in
// order.
TEST_F(StoreTest, LibraryFileRules) {
  const std::string a = media("a.mp4"), b = media("b.png");
  const std::string gone = (dir_ / "library" / "gone.mp4").string();
  write("library.json", Json::array({
                            Json{{"id", "a"}, {"name", "A"}, {"kind", "video"}, {"src", a}, {"extra", {1, 2}}},
                            Json{{"id", "x"}, {"name", "builtin copy"}, {"kind", "scene"}, {"src", a}, {"builtin", true}},
                            Json{{"id", "g"}, {"name", "G"}, {"kind", "video"}, {"src", gone}},
                            Json::array({"a", "A twin", "odd-kind", b, "/no/such/thumb.jpg", false, 7, nullptr, 9}),
                        }).dump());
  AppStateData d = state::load_state(dir_, files());
  // Of the four entries the built-in copy and the one with the missing src are left out, which
  // leaves the object "a" and the list "a".
  ASSERT_EQ(user_items(d), 2u);
  EXPECT_EQ(std::vector<state::Item>(d.library.begin(), d.library.begin() + 6), state::builtin_wallpapers());
  const state::Item& first = d.library[6];
  EXPECT_EQ(first.id, "a");
  EXPECT_FALSE(first.thumb || first.accent || first.builtin);
  // Both numbers are missing from the file and must read as 0; they are unsigned, so one sum tests
  // the two together.
  EXPECT_EQ(first.added + first.size, 0u);
  const state::Item& twin = d.library[7];
  EXPECT_EQ(twin.id, "a") << "two items with one id both load";
  EXPECT_EQ(twin.kind, "odd-kind");
  EXPECT_EQ(twin.thumb, "/no/such/thumb.jpg") << "only src is tested";
  EXPECT_EQ(twin.added, 7u);

  state::save_state(d);
  auto saved = Json::parse(file("library.json"));
  ASSERT_EQ(saved.size(), 2u);
  // Compares the texts, not the parsed values, so the order of the keys counts as well.
  EXPECT_EQ(saved[0].dump(), state::item_json(first).dump()) << "all nine keys, the extra one gone";
  EXPECT_EQ(file("library.json").find("builtin-"), std::string::npos);
}

// An item that is skipped, as in the rules above, costs nothing else, but an item of the wrong
// shape makes the whole file unreadable: the good item placed before it is lost from the list too.
TEST_F(StoreTest, OneBadItemEmptiesTheSavedLibraryAndKeepsTheFileAside) {
  const std::string a = media("a.mp4");
  auto good = Json{{"id", "a"}, {"name", "A"}, {"kind", "video"}, {"src", a}};
  // Every element has a single fault, so a failure names the rule that broke. The src exists
  // throughout, so none of them can be left out merely for a missing file.
  const std::vector<std::pair<const char*, Json>> faults = {
      {"added with a fraction", Json{{"id", "b"}, {"name", "B"}, {"kind", "video"}, {"src", a}, {"added", 1.5}}},
      {"negative size", Json{{"id", "b"}, {"name", "B"}, {"kind", "video"}, {"src", a}, {"size", -1}}},
      {"no src", Json{{"id", "b"}, {"name", "B"}, {"kind", "video"}}},
      {"name null", Json{{"id", "b"}, {"name", nullptr}, {"kind", "video"}, {"src", a}}},
      {"thumb a number", Json{{"id", "b"}, {"name", "B"}, {"kind", "video"}, {"src", a}, {"thumb", 1}}},
      {"builtin a string", Json{{"id", "b"}, {"name", "B"}, {"kind", "video"}, {"src", a}, {"builtin", "no"}}},
      {"ten values", Json::array({"b", "B", "video", a, nullptr, false, 0, nullptr, 0, 1})},
      {"three values", Json::array({"b", "B", "video"})},
      {"a number", Json(5)},
  };
  for (const auto& [what, element] : faults) {
    const std::string text = Json::array({good, element}).dump();
    write("library.json", text);
    AppStateData d = state::load_state(dir_, files());
    EXPECT_EQ(user_items(d), 0u) << what;
    // The .bad file is not removed between cases; this works because the newest copy always takes
    // that name and pushes the earlier ones on.
    EXPECT_EQ(file("library.json.bad"), text) << what;
  }
  // Here the text itself is at fault rather than an item's fields: an empty file, a byte-order
  // mark, and a key given twice inside one item.
  for (const std::string& text : {std::string(), std::string("\xEF\xBB\xBF[]"), std::string(R"([{"id":"a","id":"b"}])")}) {
    write("library.json", text);
    EXPECT_EQ(user_items(state::load_state(dir_, files())), 0u);
    EXPECT_EQ(file("library.json.bad"), text);
  }
}

// load_state hands the keys on in the clear for use but rewrites config.json with protected text
// during the same call, for the main key as well as for a key in a widget's options.
TEST_F(StoreTest, APlainKeyFromAnOlderFileIsProtectedAtStartUp) {
  write("config.json", R"({"aiKey":"sk-PLAIN-1","widgetLayout":[{"id":"w","opts":{"key":"wk-PLAIN-2"}}]})");
  AppStateData d = state::load_state(dir_, files());
  EXPECT_EQ(d.config.ai_key, "sk-PLAIN-1");
  EXPECT_EQ(*state::widget_service_key(d.config.widget_layout.at(0)), "wk-PLAIN-2");
  const std::string text = file("config.json");
  EXPECT_EQ(text.find("PLAIN"), std::string::npos) << text;
  // The second load finds protected text and must open it to the same keys, which shows that the
  // first rewrite lost nothing.
  AppStateData again = state::load_state(dir_, files());
  EXPECT_EQ(again.config.ai_key, "sk-PLAIN-1");
  EXPECT_EQ(*state::widget_service_key(again.config.widget_layout.at(0)), "wk-PLAIN-2");
  // Saving again protects nothing anew: the file stays byte for byte the same.
  state::save_state(again);
  EXPECT_EQ(file("config.json"), text);
}

// The settings must remember protected text they cannot open, show the key as empty, and write the
// old text back unchanged until a new key is set.
TEST_F(StoreTest, AKeyThatCannotBeOpenedIsKeptAsItIsOnDisk) {
  // A key protected by another Windows user of the same machine, and a damaged one.
  auto bob = state_test::make_sim(root_.path() / "sim", Json{{"user", "bob"}});
  // Protected on the same root but as the user bob, so the text is well formed and fails to open
  // only for the user running the test.
  auto other_user = state::protect_ai_key(bob->files(), "sk-BOBS");
  ASSERT_TRUE(other_user.ok()) << other_user.error();
  const std::string damaged = std::string(state::kProtectedMarker) + "AAAA";
  Config c;
  c.ai_key = "x";
  c.widget_layout.push_back({"w", "revenue", 0, 0, "m", std::nullopt, std::nullopt, Json{{"key", "y"}}, {}});
  // Starts from a full, valid file and swaps in the two key texts, so nothing but the keys can
  // cause trouble on loading.
  Json j = Json::parse(*state::serialize_settings_pretty(c, files()));
  j["aiKey"] = *other_user;
  j["widgetLayout"][0]["opts"]["key"] = damaged;
  write("config.json", j.dump(2));

  AppStateData d = state::load_state(dir_, files());
  EXPECT_EQ(d.config.ai_key, "") << "the page sees no key";
  EXPECT_EQ(state::settings_for_window(d.config, "main")["aiKey"], "");
  EXPECT_EQ(state::settings_for_window(d.config, "wall-0")["widgetLayout"][0]["opts"]["key"], "");
  EXPECT_FALSE(fs::exists(dir_ / "config.json.bad")) << "not a reading error";

  // The main page sends its copy back with an empty key: the protected text survives.
  auto from_page = state::settings_from_value(state::settings_for_window(d.config, "main"));
  ASSERT_TRUE(from_page.ok());
  from_page->sound = true;
  // Must run before d.config is replaced: the page's copy has only empty keys, and the kept
  // protected text is still held by the old settings.
  state::keep_owned_keys(*from_page, d.config);
  d.config = *from_page;
  state::save_state(d);
  Json saved = Json::parse(file("config.json"));
  EXPECT_EQ(saved["aiKey"], *other_user);
  EXPECT_EQ(saved["widgetLayout"][0]["opts"]["key"], damaged);
  EXPECT_EQ(saved["sound"], true);

  // A new key replaces it.
  d.config.ai_key = "sk-NEW";
  state::save_state(d);
  EXPECT_EQ(state::load_state(dir_, files()).config.ai_key, "sk-NEW");
}

// A key the platform cannot protect is not saved, and nothing else is lost with it: the file
// keeps what it held for that key, never the key in the clear, and takes every other change.
TEST_F(StoreTest, AKeyThatCannotBeProtectedStaysAsTheFileHadItAndTheRestIsSaved) {
  AppStateData d = state::load_state(dir_, files());
  d.config.ai_key = "sk-FIRST";
  d.config.sound = true;
  // Makes the next protect call fail, and just that one: the second save below succeeds with no
  // further set-up.
  ASSERT_TRUE(sim_->fail_next("protect").ok());
  // save_state reports the unprotected key in its result but still writes the file, with an empty
  // text where no protected key stood before.
  EXPECT_TRUE(state::save_state(d).ai_key);
  Json saved = Json::parse(file("config.json"));
  EXPECT_EQ(saved["aiKey"], "") << "nothing stood there before";
  EXPECT_EQ(saved["sound"], true);

  d.config.widget_layout.push_back({"w", "revenue", 0, 0, "m", std::nullopt, std::nullopt, Json{{"key", "wk-FIRST"}}, {}});
  EXPECT_FALSE(state::save_state(d).any());
  // Now both keys are on disk in protected form. This copy is what the failing save further down
  // has to leave in place.
  const Json before = Json::parse(file("config.json"));

  // The main page sends a new key with other changes; the widget's key changes too.
  auto from_page = state::settings_from_value(state::settings_for_window(d.config, "main"));
  ASSERT_TRUE(from_page.ok());
  from_page->ai_key = "sk-SECOND";
  from_page->scene_fps = 60;
  // Both keys end up new: the page's main key is not empty and so stays, and the widget's is
  // changed after this call.
  state::keep_owned_keys(*from_page, d.config);
  d.config = *from_page;
  *state::widget_service_key(d.config.widget_layout.at(0)) = "wk-SECOND";
  d.library.push_back({"n", "N", "video", media("n.mp4"), std::nullopt, false, 1, std::nullopt, 4});
  // Two failures, one for the main key and one for the widget's, so neither new key can be
  // protected in this save.
  ASSERT_TRUE(sim_->fail_next("protect", 2).ok());
  std::string log;
  state::UnprotectedKeys unprotected;
  {
    // The log is taken while the capture still lives and is checked after its block has ended.
    state_test::CaptureCerr capture;
    unprotected = state::save_state(d);
    log = capture.text();
  }
  EXPECT_TRUE(unprotected.ai_key);
  EXPECT_EQ(unprotected.service_keys, 1u);
  const std::string text = file("config.json");
  saved = Json::parse(text);
  EXPECT_EQ(saved["sceneFps"], 60);
  EXPECT_EQ(saved["aiKey"], before["aiKey"]);
  EXPECT_EQ(saved["widgetLayout"][0]["opts"]["key"], before["widgetLayout"][0]["opts"]["key"]);
  EXPECT_EQ(text.find("SECOND"), std::string::npos) << text;
  EXPECT_NE(file("library.json").find("n.mp4"), std::string::npos);
  EXPECT_NE(log.find("config.json"), std::string::npos) << "reported on the error stream";
  EXPECT_EQ(log.find("SECOND"), std::string::npos) << log;
  // Memory and disk differ on purpose here: the new key is used in this run, while a restart at
  // this point would bring back the old one, as the reload below shows.
  EXPECT_EQ(d.config.ai_key, "sk-SECOND") << "the new key stays in force";

  const auto reread = state::load_state(dir_, files()).config;
  EXPECT_EQ(reread.ai_key, "sk-FIRST");
  EXPECT_EQ(*state::widget_service_key(reread.widget_layout.at(0)), "wk-FIRST");
  EXPECT_EQ(reread.scene_fps, 60u);

  // The next save protects it.
  EXPECT_FALSE(state::save_state(d).any());
  EXPECT_EQ(file("config.json").find("SECOND"), std::string::npos);
  const auto later = state::load_state(dir_, files()).config;
  EXPECT_EQ(later.ai_key, "sk-SECOND");
  EXPECT_EQ(*state::widget_service_key(later.widget_layout.at(0)), "wk-SECOND");
}

// A text for dockSize makes the file faulty, so there is something to report. The message has to
// name the file without quoting its contents, since the keys stand in the same text.
TEST_F(StoreTest, NoSecretReachesTheErrorStream) {
  write("config.json", R"({"aiKey":"sk-LOGGED","widgetLayout":[{"opts":{"key":"wk-LOGGED"}}],"dockSize":"x"})");
  std::string log;
  {
    state_test::CaptureCerr capture;
    AppStateData d = state::load_state(dir_, files());
    state::save_state(d);
    log = capture.text();
  }
  EXPECT_NE(log.find("config.json"), std::string::npos);
  EXPECT_EQ(log.find("LOGGED"), std::string::npos) << log;
}

// Loading does not clamp these to sensible settings: a frame rate of 500 or a volume of 7 is kept
// as written. Code that uses such values cannot rely on their range.
TEST_F(StoreTest, ValuesOutOfRangeInTheFileStayInForce) {
  write("config.json", R"({"sceneFps":500,"dockPosition":"top","volume":7})");
  AppStateData d = state::load_state(dir_, files());
  EXPECT_EQ(d.config.scene_fps, 500u);
  EXPECT_EQ(d.config.dock_position, "top");
  EXPECT_EQ(d.config.volume, 7.0f);
}

// A number too large for a float cannot be stored as it is, so it takes the nearer end of its
// key's own range: 1e39 becomes 1.0 for volume but 2.4 for dockMag, and -1e300 becomes 1.1.
TEST_F(StoreTest, AFloatBeyondTheFloatRangeTakesTheEndOfItsKeysRangeAndTheRestOfTheFileStands) {
  struct Case {
    const char* key;
    const char* number;
    // A pointer to member lets one loop read a different float field of Config for each row.
    float Config::*member;
    float read;
  };
  // The largest float is about 3.4028235e38, so 3.5e38 is just beyond it and the row with exactly
  // that value is not. 1e-50 is too small rather than too large and rounds to 0, below dockMag's
  // range, yet stays.
  const std::vector<Case> cases = {
      {"volume", "1e39", &Config::volume, 1.0f},
      {"volume", "-1e39", &Config::volume, 0.0f},
      {"volume", "3.5e38", &Config::volume, 1.0f},
      {"volume", "340282366920938463463374607431768211456", &Config::volume, 1.0f},  // 2^128, an integer
      {"glassLevel", "1e39", &Config::glass_level, 1.0f},
      {"glassLevel", "-1e39", &Config::glass_level, 0.0f},
      {"dockMag", "1e39", &Config::dock_mag, 2.4f},
      {"dockMag", "-1e300", &Config::dock_mag, 1.1f},
      // Inside the float range a value stays as read, even outside its key's range.
      {"volume", "3.4028235e38", &Config::volume, 3.4028235e38f},
      {"dockMag", "1e-50", &Config::dock_mag, 0.0f},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.key) + " " + c.number;
    // The number stands between two other settings, so the checks show that what comes before it
    // and what comes after it are both still read.
    write("config.json", std::string(R"({"isla":false,")") + c.key + "\":" + c.number + R"(,"dockSize":60})");
    fs::remove(dir_ / "config.json.bad");
    AppStateData d = state::load_state(dir_, files());
    EXPECT_EQ(d.config.*c.member, c.read) << what;
    EXPECT_FALSE(d.config.isla) << what << ": the rest of the file stands";
    EXPECT_EQ(d.config.dock_size, 60u) << what;
    EXPECT_FALSE(fs::exists(dir_ / "config.json.bad")) << what;
    state::save_state(d);
    EXPECT_EQ(state::load_state(dir_, files()).config, d.config) << what << ": what was saved reads back";
  }
}

// Two workers of 40 rounds each must leave 80 favourites; a lost update or a save of older data
// over newer would leave fewer.
TEST_F(StoreTest, ChangesFromTwoThreadsBothReachTheFile) {
  state::AppState shared(state::load_state(dir_, files()));
  auto worker = [&](const std::string& prefix) {
    for (int i = 0; i < 40; ++i) {
      // The guard lives to the end of the round, so the change and its save happen under one lock
      // and the files are written in the order of the changes.
      auto data = shared.lock();
      data->config.favorites.push_back(prefix + std::to_string(i));
      state::save_state(*data);
    }
  };
  std::thread t1(worker, "a"), t2(worker, "b");
  t1.join();
  t2.join();
  EXPECT_EQ(state::load_state(dir_, files()).config.favorites.size(), 80u);
}

// A child process saves in a loop and is killed at a random moment; whatever it left must read
// whole: one complete version of each file, never a torn one.
TEST_F(StoreTest, KillDuringASaveLoopLeavesReadableFiles) {
  const std::string src = media("clip.mp4");
  // A fixed seed repeats the same waits in every run, though the point the child has reached by
  // then still varies.
  std::mt19937 rng(1234);
  int last_version = -1;
  for (int round = 0; round < 12; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      // Only what the child does after fork: its own sim on the same root (same user, same key).
      auto sim = state_test::make_sim(root_.path() / "sim");
      // _exit leaves without running the test framework's clean-up, which belongs to the parent.
      // The status also tells this end apart from being killed.
      if (!sim) ::_exit(2);
      AppStateData d = state::load_state(dir_, sim->files());
      d.config.ai_key = "sk-KILL";
      // Everything saved derives from v, so the parent can recompute it. For v = 100007 the frame
      // rate is 100007, the shortcut name has 7 letters and the library has 1 + 7 = 8 user items,
      // all with the id "v100007".
      for (int v = round * 100000;; ++v) {
        d.config.scene_fps = static_cast<std::uint32_t>(v);
        d.config.shortcut_name = std::string(static_cast<std::size_t>(v % 5000), 'z');
        // Cuts the list back to the six built-ins, so each version holds just its own items.
        d.library.resize(6);
        for (int i = 0; i < 1 + v % 40; ++i)
          d.library.push_back({"v" + std::to_string(v), "item " + std::to_string(i), "video", src, std::nullopt, false,
                               static_cast<std::uint64_t>(v), std::nullopt, 0});
        state::save_state(d);
        // Tells the parent after the first save, and not before, so that the kill cannot come
        // before this round has a complete version on disk.
        if (v == round * 100000) {
          [[maybe_unused]] auto n = ::write(ready[1], "s", 1);
          ::close(ready[1]);
        }
      }
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own writing end, so if the child dies before its first save this
    // read returns 0 instead of waiting forever.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child saved once";
    ::close(ready[0]);
    // Waits between 0 and just under 40 milliseconds, so the kill falls at different points of a
    // save.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // True only if a signal ended the child; the _exit above would show here as an ordinary exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;

    AppStateData d = state::load_state(dir_, files());
    // A torn file would have been set aside by load_state, so the absence of a .bad file shows
    // that both were read whole.
    ASSERT_FALSE(fs::exists(dir_ / "config.json.bad")) << "round " << round;
    ASSERT_FALSE(fs::exists(dir_ / "library.json.bad")) << "round " << round;
    EXPECT_EQ(d.config.ai_key, "sk-KILL");
    const int v = static_cast<int>(d.config.scene_fps);
    EXPECT_GE(v, round * 100000) << "round " << round << " saved at least once";
    // Rounds start 100000 versions apart, so a higher number proves the file comes from this
    // round's child; -1 lets the first round begin at 0.
    EXPECT_GT(v, last_version);
    last_version = v;
    EXPECT_EQ(d.config.shortcut_name.size(), static_cast<std::size_t>(v % 5000));
    // library.json is written first: it holds this version or the next one, complete.
    ASSERT_GE(d.library.size(), 7u);
    const std::string id = d.library[6].id;
    const int lib_version = std::stoi(id.substr(1));
    EXPECT_TRUE(lib_version == v || lib_version == v + 1) << lib_version << " vs " << v;
    EXPECT_EQ(d.library.size() - 6, static_cast<std::size_t>(1 + lib_version % 40));
    // Items of one version share an id, so a file mixed from two versions would show here even if
    // its length were right.
    for (std::size_t i = 6; i < d.library.size(); ++i) EXPECT_EQ(d.library[i].id, id);
  }
  // What a killed save left behind is cleared at the next start.
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// The library has its own writer beside the general JSON one, and the two must agree byte for
// byte. The items cover what such a writer gets wrong most easily: control characters, quotes and
// backslashes, text beyond ASCII, invalid UTF-8 and the largest 64-bit number.
TEST(ItemForms, TheDirectLibraryWriterMatchesTheSharedWriter) {
  std::vector<state::Item> items = {
      {"a", "plain", "video", "C:\\Users\\alex\\a.mp4", std::nullopt, false, 0, std::nullopt, 0},
      {"b\"q", "tab\tnl\ncr\rbs\bff\f\x01\x1f", "image", "/x/y", "t.jpg", false, 18446744073709551615u, "red", 7},
      {"c", "ñandú · Écran 画面", "scene", "scenes/x.html", std::nullopt, true, 0, "linear-gradient(#000 0%)", 0},
      {"d", "bad \xFF\xFE bytes", "video", "/v", std::nullopt, false, 1, std::nullopt, 2},
      {"e", "esc\"aped then ñ", "video", "/w", std::nullopt, false, 3, std::nullopt, 4},
      {"f", "a quote after eight bytes: \" and a \\ then\x7f\x19", "video", "/w", std::nullopt, false, 5, std::nullopt, 6},
  };
  Json list = Json::array();
  for (const auto& item : items)
    if (!item.builtin) list.push_back(state::item_json(item));
  EXPECT_EQ(state::serialize_library(items), base::to_json_pretty(list));
  EXPECT_EQ(state::serialize_library({}), "[]");
  // The one item given is built in, so it is left out and the result equals that of an empty list.
  EXPECT_EQ(state::serialize_library({items[2]}), "[]");
}

// ItemCopies keeps a copy of each item by position to answer whether it has changed. A field it
// failed to compare would let a change go unsaved, so every field is altered once by itself.
TEST(ItemForms, ItemCopiesTellEveryFieldAndSurviveBeingMadeOverAndPackedAgain) {
  auto item = [](int i, std::size_t name_length) {
    return state::Item{"w" + std::to_string(i), std::string(name_length, 'a' + i % 26), "video",
                       "C:\\v\\" + std::to_string(i) + ".mp4", "t" + std::to_string(i), false,
                       static_cast<std::uint64_t>(i), std::nullopt, 7};
  };
  const state::Item base = item(1, 10);
  // Absent and empty are different values: a thumb set to "" differs from no thumb, and an accent
  // set to "" differs from none. The name is also changed without changing its length, so
  // comparing lengths is not enough.
  const std::vector<std::pair<const char*, std::function<void(state::Item&)>>> changes = {
      {"id", [](state::Item& i) { i.id += "x"; }},
      {"name of the same length", [](state::Item& i) { i.name.back() = 'z'; }},
      {"kind", [](state::Item& i) { i.kind = "image"; }},
      {"src", [](state::Item& i) { i.src = "C:\\v\\2.mp4"; }},
      {"thumb gone", [](state::Item& i) { i.thumb.reset(); }},
      {"thumb empty", [](state::Item& i) { i.thumb = ""; }},
      {"builtin", [](state::Item& i) { i.builtin = true; }},
      {"added", [](state::Item& i) { i.added += 1; }},
      {"accent set", [](state::Item& i) { i.accent = ""; }},
      {"size", [](state::Item& i) { i.size = 8; }},
      {"text moved from one field to the next", [](state::Item& i) { i.id = "w1a"; i.name.pop_back(); }},
  };
  state::ItemCopies copies;
  copies.set(0, base);
  EXPECT_TRUE(copies.equals(0, base));
  for (const auto& [what, change] : changes) {
    state::Item changed = base;
    change(changed);
    EXPECT_FALSE(copies.equals(0, changed)) << what;
  }

  // Copies made over many times are packed again now and then; each still equals its item.
  std::vector<state::Item> items;
  // One hundred names of 20000 characters, set four times over, come to some 8 MB written for 2 MB
  // still in use, which gives the store cause to pack.
  for (int i = 0; i < 100; ++i) items.push_back(item(i, 20000));
  for (int round = 0; round < 4; ++round)
    for (std::size_t i = 0; i < items.size(); ++i) {
      // The names consist of letters, so a digit in front makes every round's copy differ from the
      // one before.
      items[i].name[0] = static_cast<char>('0' + round);
      copies.set(i, items[i]);
    }
  copies.shrink(60);
  // Position 60 is the first one free after shrinking, so this set adds a copy instead of
  // replacing one.
  copies.set(60, item(60, 5));
  ASSERT_EQ(copies.size(), 61u);
  for (std::size_t i = 0; i < 60; ++i) EXPECT_TRUE(copies.equals(i, items[i])) << i;
  EXPECT_TRUE(copies.equals(60, item(60, 5)));
  // Guards against an equality test that says yes to everything, or that looks at the wrong
  // position.
  EXPECT_FALSE(copies.equals(59, items[58]));
}

// LibraryText remembers the text of the last state and updates it after a change. After each step
// the result is compared with a text written from scratch, and the update must also say truthfully
// whether anything changed.
TEST(ItemForms, TheLibraryTextKeepsWhatDidNotChangeAndIsTheWholeTextAfterEveryChange) {
  auto item = [](int i, std::string name = "n") {
    return state::Item{"w" + std::to_string(i), std::move(name), "video", "C:\\v\\" + std::to_string(i) + ".mp4",
                       std::nullopt, false, static_cast<std::uint64_t>(i), std::nullopt, 1};
  };
  auto builtin = [](std::string name) {
    return state::Item{"builtin-x", std::move(name), "scene", "scenes/x.html", std::nullopt, true, 0, std::nullopt, 0};
  };
  // A list that notes its changes, so that only the items it marked are compared.
  using Library = state::ItemList;
  // The whole text as the JSON writer writes it.
  auto whole_text = [](const std::vector<state::Item>& l) {
    // Built-in items are skipped here as in the real writer, so a change to one of them leaves
    // this text the same.
    Json list = Json::array();
    for (const auto& i : l)
      if (!i.builtin) list.push_back(state::item_json(i));
    return base::to_json_pretty(list);
  };
  // The steps run in this order on one list, each on what the last one left, so their positions
  // depend on it: "every user item gone" leaves one item, "one back" makes two, taking the last
  // off leaves one, two put in make three, and the range erased leaves two. A step added or moved
  // must keep l[1] valid for those after it.
  const std::vector<std::pair<const char*, std::function<void(Library&)>>> changes = {
      {"nothing", [](Library&) {}},
      {"a middle item far longer", [](Library& l) { l[l.size() / 2].name = std::string(300000, 'x') + " \"q\" ñ \x01"; }},
      {"the same again", [](Library&) {}},
      {"that item short again", [](Library& l) { l[l.size() / 2].name = "s"; }},
      {"the first item shorter", [](Library& l) { l[1].src = "/a"; }},
      {"one removed from the middle", [](Library& l) { l.erase(l.begin() + static_cast<long>(l.size() / 3)); }},
      {"one added at the end", [&](Library& l) { l.push_back(item(90000, "new")); }},
      {"many added at the end", [&](Library& l) { for (int i = 0; i < 3000; ++i) l.push_back(item(100000 + i)); }},
      {"the last made built-in", [](Library& l) { l.back().builtin = true; }},
      {"a built-in one among the others", [&](Library& l) { l.insert(l.begin() + 2, builtin("Otro")); }},
      {"the built-in one renamed", [](Library& l) { l[0].name = "Integrado"; }},
      {"two swapped", [](Library& l) { std::swap(l[1], l[3]); }},
      {"the second half gone", [](Library& l) { l.resize(l.size() / 2 + 1); }},
      {"every user item gone", [](Library& l) { l.resize(1); }},
      {"one back", [&](Library& l) { l.push_back(item(4)); }},
      // Each other way the list gives to change it.
      {"an item changed through the whole list", [](Library& l) { l.all()[1].size += 1; }},
      {"the last one taken off", [](Library& l) { l.pop_back(); }},
      {"items put in before the others", [&](Library& l) {
         const std::vector<state::Item> more = {item(7), item(8)};
         l.insert(l.cbegin() + 1, more.begin(), more.end());
       }},
      {"a range erased", [](Library& l) { l.erase(l.cbegin() + 1, l.cbegin() + 2); }},
      {"the list put in its own place, one item changed", [](Library& l) {
         std::vector<state::Item> copy = l.items();
         copy[1].added += 1;
         l = copy;
       }},
      {"the last changed through back()", [](Library& l) { l.back().name += "!"; }},
  };
  // A small library, and one whose text spans many chunks.
  for (const int items : {6, 4000}) {
    SCOPED_TRACE(items);
    Library library = std::vector<state::Item>{builtin("Built in")};
    for (int i = 0; i < items; ++i) library.push_back(item(i, "Wallpaper " + std::string(200, 'a' + i % 26)));
    std::string text;
    const state::TextSink collect = [&](std::string_view piece) { text += piece; };
    // One memo kept by the list's marks, one by comparing every item.
    state::LibraryText memo, compared;
    // An empty memo knows no earlier text, so the first update reports a change and hands over the
    // whole text.
    ASSERT_TRUE(state::update_library_text(memo, library, collect));
    ASSERT_EQ(text, whole_text(library));
    ASSERT_TRUE(state::update_library_text(compared, library.items()));
    for (const auto& [what, change] : changes) {
      SCOPED_TRACE(what);
      // Taken before the change, so that steps such as "nothing" or renaming the built-in item are
      // recognised as leaving the text alone.
      const std::string before = whole_text(library);
      change(library);
      const std::string after = whole_text(library);
      // Both memos follow every step: one goes by the marks the list sets itself, the other is
      // given plain items. If only the marked one fails, a way of changing the list does not note
      // its change.
      for (auto* m : {&memo, &compared}) {
        SCOPED_TRACE(m == &memo ? "marked" : "compared");
        text.clear();
        EXPECT_EQ(m == &memo ? state::update_library_text(*m, library, collect)
                             : state::update_library_text(*m, library.items(), collect),
                  after != before);
        // With no change the sink must receive nothing at all; with one it receives the whole new
        // text, not just the altered part.
        EXPECT_EQ(text, after == before ? "" : after);
        text.clear();
        // The memo can give out its full text again without the items, also after an update that
        // found nothing to do.
        state::write_library_text(*m, collect);
        EXPECT_EQ(text, after);
      }
    }
  }
}
