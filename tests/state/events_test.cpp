/*
 * Checks the events sent to the windows and the exact JSON text they carry. The fixture opens one
 * window per label in a simulated shell; a test calls an emitter, takes the recorded events and
 * compares label, name and payload. The later tests need no shell: they check the rule for event
 * names, the functions that build JSON values and the writers that append JSON text to a string.
 * Since the comparisons are on text, the order of keys and the form of numbers are part of what is
 * tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "state/builtin.h"
#include "state/events.h"
#include "state/settings_json.h"
#include "state_fixture.h"

using base::Json;
using shell::test::SentEvent;

namespace {

// The labels cover the cases that the settings filter tells apart: the main window, the wallpaper
// windows and their editor, and the others.
const std::vector<std::string> kLabels = {"main", "wall-0", "wall-1", "wedit", "isla",
                                          "dock", "control", "menubar", "spot", "start"};

class EventsTest : public state_test::StateTest {
 protected:
  void SetUp() override {
    sh_ = std::make_unique<shell::test::TestShell>(state_test::shell_setup(), *sim_);
    for (const auto& label : kLabels) {
      shell::WindowOptions o;
      o.label = label;
      ASSERT_TRUE(sh_->create_window(o).ok()) << label;
    }
    // Drops whatever creating the windows has recorded, so a test counts only the events it causes
    // itself.
    sh_->take_events();
  }
  std::unique_ptr<shell::test::TestShell> sh_;
};

}  // namespace

TEST_F(EventsTest, SettingsReachEveryWindowInTheFormItMaySee) {
  state::Config c;
  c.ai_key = "sk-AI";
  // Puts a second secret inside a widget's options, because the two kinds of secret are shown to
  // different windows.
  c.widget_layout.push_back({"r", "revenue", 0, 0, "m", std::nullopt, std::nullopt, Json{{"key", "wk-SVC"}}, {}});
  state::emit_config(*sh_, c);
  const auto sent = sh_->take_events();
  ASSERT_EQ(sent.size(), kLabels.size()) << "one event per open window";
  // The number of events alone would not notice one window served twice and another left out;
  // together with the set of labels it proves one event for each.
  std::set<std::string> reached;
  for (const SentEvent& e : sent) {
    EXPECT_EQ(e.event, "tovask:config");
    reached.insert(e.label);
    const bool main = e.label == "main";
    // The wallpaper windows and the editor receive the widget's key but not the AI key. The main
    // window is the reverse, and the remaining windows get both as empty texts, with the fields
    // still present.
    const bool widgets = e.label.rfind("wall-", 0) == 0 || e.label == "wedit";
    EXPECT_EQ(e.payload["aiKey"], main ? "sk-AI" : "") << e.label;
    EXPECT_EQ(e.payload["widgetLayout"][0]["opts"]["key"], widgets ? "wk-SVC" : "") << e.label;
    // The sent payload must equal what settings_for_window builds for the same label, so a window
    // gets the same view by either way.
    EXPECT_EQ(base::to_json(e.payload), base::to_json(state::settings_for_window(c, e.label)));
  }
  EXPECT_EQ(reached, std::set<std::string>(kLabels.begin(), kLabels.end()));
}

TEST_F(EventsTest, EachEmitterSendsItsEventToItsTarget) {
  // The fifth built-in scene; its id, English name and accent appear in the expected load message
  // below.
  state::Item item = state::builtin_wallpapers()[4];
  state::ConvertProgress progress;
  progress.total = 3;
  progress.file = "a.mov";
  state::DockState dock;
  dock.items.push_back({"C:\\Apps\\Mail.lnk", "Mail", "app", true, false, true, true});
  dock.autohide = "smart";
  dock.position = "bottom";
  dock.tint = "auto";
  struct Case {
    std::function<void()> emit;
    const char* label;  // "" for every window
    const char* event;
    std::string payload;
  };
  // An event for every window is recorded once with an empty label, unlike the settings, which are
  // sent window by window because their content differs. The load message uses a longer raw-string
  // delimiter because the accent ends in a bracket followed by a quote, which would close a plain
  // raw string. Fields that the test leaves unset show their defaults, such as a dock size of 52.
  const std::vector<Case> cases = {
      {[&] { state::emit_update_progress(*sh_, 42); }, "", "tovask:update-progress", "42"},
      {[&] { state::emit_load(*sh_, "wall-1", {"wall-1", item}); }, "wall-1", "tovask:load",
       R"x({"label":"wall-1","item":{"id":"builtin-seda","name":"Liquid silk","kind":"scene","src":"scenes/seda.html",)x"
       R"x("thumb":null,"builtin":true,"added":0,"accent":"linear-gradient(135deg,#1a0b2e 0%,#5b2a86 40%,#ff6aa2 75%,)x"
       R"x(#ffc48a 100%)","size":0}})x"},
      {[&] { state::emit_to_main(*sh_, state::event::kGoto, "dock"); }, "main", "tovask:goto", R"("dock")"},
      {[&] { state::emit_toast(*sh_, "Ya está"); }, "main", "tovask:toast", R"("Ya está")"},
      {[&] { state::emit_notice(*sh_, "Optimizando"); }, "main", "tovask:notice", R"("Optimizando")"},
      {[&] { state::emit_convert_progress(*sh_, progress); }, "isla", "isla:convert",
       R"({"done":0,"total":3,"pct":0.0,"file":"a.mov","finished":false,"ok":0,"error":null,"out":null})"},
      {[&] { state::emit_isla_files(*sh_, {"C:\\b.mov", "C:\\a.mov"}); }, "isla", "isla:files",
       R"(["C:\\b.mov","C:\\a.mov"])"},
      {[&] { state::emit_isla_files(*sh_, {}); }, "isla", "isla:files", "[]"},
      {[&] { state::emit_dock_state(*sh_, dock); }, "dock", "dock:state",
       R"({"items":[{"key":"C:\\Apps\\Mail.lnk","name":"Mail","kind":"app","pinned":true,"fixed":false,)"
       R"("running":true,"active":true}],"size":52,"magnify":true,"mac":true,"glassIcons":false,)"
       R"("autohide":"smart","position":"bottom","magLevel":1.8,"tint":"auto","tintColor":""})"},
      {[&] { state::emit_flag(*sh_, "control", state::event::kControlHover, true); }, "control", "control:hover",
       "true"},
      {[&] { state::emit_flag(*sh_, "isla", state::event::kIslaVisible, false); }, "isla", "isla:visible", "false"},
      {[&] { state::emit_open(*sh_, "spot", state::event::kSpotOpen); }, "spot", "spot:open", "null"},
      {[&] { state::emit_open(*sh_, "start", state::event::kStartOpen); }, "start", "start:open", "null"},
      {[&] { state::emit_to(*sh_, "control", state::event::kControlHover, Json(true)); }, "control", "control:hover",
       "true"},
      {[&] { state::emit(*sh_, state::event::kLang, Json("fr")); }, "", "tovask:lang", R"("fr")"},
  };
  for (const auto& c : cases) {
    c.emit();
    // Taking the events after each call leaves the list empty for the next case, so the expected
    // count is 1 every time.
    const auto sent = sh_->take_events();
    ASSERT_EQ(sent.size(), 1u) << c.event;
    EXPECT_EQ(sent[0].label, c.label) << c.event;
    EXPECT_EQ(sent[0].event, c.event);
    EXPECT_EQ(base::to_json(sent[0].payload), c.payload) << c.event;
  }
}

// Names are checked when they are compiled; these are the rule's cases.
static_assert(state::valid_event_name("tovask:update-progress"));
static_assert(!state::valid_event_name("dock state"));

TEST(EventNames, TheNamingRule) {
  // A space, a dot, an exclamation mark and the empty name are refused. So is the long dash, which
  // is valid UTF-8 but no letter, and so are broken bytes: a lone FF, and C0 80, an overlong form
  // that UTF-8 forbids.
  for (const char* name : {"dock state", "dock.state", "", "isla:alert!", "x\xE2\x80\x94y", "bad\xFF", "\xC0\x80"})
    EXPECT_FALSE(state::valid_event_name(name)) << name;
  // Letters, digits and the signs - / : _ are accepted, and letters outside ASCII count as
  // letters.
  for (const char* name : {"tovask:update-progress", "a/b_c:D9", "isla:álbum", "ventana:画面"})
    EXPECT_TRUE(state::valid_event_name(name)) << name;
}

TEST(Payloads, JsonForms) {
  // JSON has no infinity or NaN, so both must come out as null. A whole number of seconds keeps
  // its fraction: 42 is written as 42.0.
  const state::NowPlaying np{"Song", "Artist", "Player", true, 42, INFINITY, std::nullopt};
  state::NowPlaying paused{"T\"x\"", "", "Spotify", false, std::nan(""), 180, "data:image/png;base64,AA=="};
  state::DockState dock;
  // A float has to be written in its own shortest form: 2.2f widened to a double would print as
  // 2.200000047683716 and not as 2.2.
  dock.mag_level = 2.2f;
  dock.size = 96;
  // An absent optional value is written as null and never left out, while an empty text stays an
  // empty text. A default wall status reads as not playing, "empty" and 100. The sorted load
  // message orders its keys alphabetically at both levels, so item comes before label, whereas the
  // emitted one above starts with label.
  const std::vector<std::pair<Json, std::string>> cases = {
      {state::now_playing_json(std::nullopt), "null"},
      {state::now_playing_json(np),
       R"({"title":"Song","artist":"Artist","app":"Player","playing":true,"position":42.0,"duration":null,"art":null})"},
      {state::now_playing_json(paused),
       R"({"title":"T\"x\"","artist":"","app":"Spotify","playing":false,"position":null,"duration":180.0,)"
       R"("art":"data:image/png;base64,AA=="})"},
      {state::weather_json({-3, "snow", "Oslo"}), R"({"temp":-3,"kind":"snow","city":"Oslo"})"},
      {state::device_json({"Buds", "headphones", std::nullopt, ""}),
       R"({"name":"Buds","kind":"headphones","battery":null,"detail":""})"},
      {state::device_json({"Mouse", "mouse", 255, "x"}),
       R"({"name":"Mouse","kind":"mouse","battery":255,"detail":"x"})"},
      {state::front_app_json({"File Explorer", true}), R"({"name":"File Explorer","explorer":true})"},
      {state::dock_state_json(dock),
       R"({"items":[],"size":96,"magnify":true,"mac":true,"glassIcons":false,"autohide":"","position":"",)"
       R"("magLevel":2.2,"tint":"","tintColor":""})"},
      {state::wall_statuses_json({}), "[]"},
      {state::wall_statuses_json({{true, "visible", 85}, {}}),
       R"([{"playing":true,"reason":"visible","visible":85},{"playing":false,"reason":"empty","visible":100}])"},
      {state::monitor_json({1, "\\\\.\\DISPLAY2", -1920, 0, 1920, 1080, 1.25, false}),
       R"({"index":1,"name":"\\\\.\\DISPLAY2","x":-1920,"y":0,"w":1920,"h":1080,"scale":1.25,"primary":false})"},
      {state::load_message_sorted_json({"wall-0", state::Item{"i", "N", "video", "C:\\v.mp4", "t.jpg", false, 5,
                                                              std::nullopt, 9}}),
       R"({"item":{"accent":null,"added":5,"builtin":false,"id":"i","kind":"video","name":"N","size":9,)"
       R"("src":"C:\\v.mp4","thumb":"t.jpg"},"label":"wall-0"})"},
  };
  for (const auto& [j, text] : cases) EXPECT_EQ(base::to_json(j), text);
}

TEST(Payloads, WritersAppendTheCompactForm) {
  // The name holds a real tab character; the expected raw string holds the two-character escape
  // for it.
  const state::Item item{"w1", "Tab\there", "video", "C:\\v.mp4", std::nullopt, false, 7, std::nullopt, 9};
  const std::vector<std::pair<std::function<void(std::string&)>, std::string>> cases = {
      {[&](std::string& out) { state::serialize_item(item, out); },
       R"({"id":"w1","name":"Tab\there","kind":"video","src":"C:\\v.mp4","thumb":null,"builtin":false,"added":7,)"
       R"("accent":null,"size":9})"},
      {[](std::string& out) { state::serialize_wall_statuses({{false, "covered", 0}}, out); },
       R"([{"playing":false,"reason":"covered","visible":0}])"},
      {[](std::string& out) { state::serialize_wall_statuses({}, out); }, "[]"},
      {[](std::string& out) { state::serialize_dock_state({}, out); },
       R"({"items":[],"size":52,"magnify":true,"mac":true,"glassIcons":false,"autohide":"","position":"",)"
       R"("magLevel":1.8,"tint":"","tintColor":""})"},
      {[](std::string& out) { state::serialize_weather({21, "sun", "Sevilla"}, out); },
       R"({"temp":21,"kind":"sun","city":"Sevilla"})"},
      {[](std::string& out) { state::serialize_device({"Teclado", "keyboard", 0, "ñ"}, out); },
       R"({"name":"Teclado","kind":"keyboard","battery":0,"detail":"ñ"})"},
      {[](std::string& out) { state::serialize_front_app({"", false}, out); }, R"({"name":"","explorer":false})"},
      {[](std::string& out) { state::serialize_now_playing(std::nullopt, out); }, "null"},
  };
  for (const auto& [write, text] : cases) {
    // Starts with text already in place: a writer must add to the end and neither clear the string
    // nor put anything before its value.
    std::string out = "[1,";
    write(out);
    EXPECT_EQ(out, "[1," + text);
  }
}
