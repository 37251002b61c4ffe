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
    sh_->take_events();
  }
  std::unique_ptr<shell::test::TestShell> sh_;
};

}  // namespace

TEST_F(EventsTest, SettingsReachEveryWindowInTheFormItMaySee) {
  state::Config c;
  c.ai_key = "sk-AI";
  c.widget_layout.push_back({"r", "revenue", 0, 0, "m", std::nullopt, std::nullopt, Json{{"key", "wk-SVC"}}, {}});
  ASSERT_TRUE(state::emit_config(*sh_, c).ok());
  const auto sent = sh_->take_events();
  ASSERT_EQ(sent.size(), kLabels.size()) << "one event per open window";
  std::set<std::string> reached;
  for (const SentEvent& e : sent) {
    EXPECT_EQ(e.event, "tovask:config");
    reached.insert(e.label);
    const bool main = e.label == "main";
    const bool widgets = e.label.rfind("wall-", 0) == 0 || e.label == "wedit";
    EXPECT_EQ(e.payload["aiKey"], main ? "sk-AI" : "") << e.label;
    EXPECT_EQ(e.payload["widgetLayout"][0]["opts"]["key"], widgets ? "wk-SVC" : "") << e.label;
    EXPECT_EQ(base::to_json(e.payload), base::to_json(state::settings_for_window(c, e.label)));
  }
  EXPECT_EQ(reached, std::set<std::string>(kLabels.begin(), kLabels.end()));
}

TEST_F(EventsTest, EachEmitterSendsItsEventToItsTarget) {
  state::Item item = state::builtin_wallpapers()[4];
  state::ConvertProgress progress;
  progress.total = 3;
  progress.file = "a.mov";
  state::DockState dock;
  dock.autohide = "smart";
  dock.position = "bottom";
  dock.tint = "auto";
  struct Case {
    std::function<base::Status()> emit;
    const char* label;  // "" for every window
    const char* event;
    std::string payload;
  };
  const std::vector<Case> cases = {
      {[&] { return state::emit_update_progress(*sh_, 42); }, "", "tovask:update-progress", "42"},
      {[&] { return state::emit_load(*sh_, "wall-1", {"wall-1", item}); }, "wall-1", "tovask:load",
       R"x({"label":"wall-1","item":{"id":"builtin-seda","name":"Liquid silk","kind":"scene","src":"scenes/seda.html",)x"
       R"x("thumb":null,"builtin":true,"added":0,"accent":"linear-gradient(135deg,#1a0b2e 0%,#5b2a86 40%,#ff6aa2 75%,)x"
       R"x(#ffc48a 100%)","size":0}})x"},
      {[&] { return state::emit_to_main(*sh_, state::event::kGoto, "dock"); }, "main", "tovask:goto", R"("dock")"},
      {[&] { return state::emit_toast(*sh_, "Ya está"); }, "main", "tovask:toast", R"("Ya está")"},
      {[&] { return state::emit_isla_files(*sh_, {"C:\\b.mov", "C:\\a.mov"}); }, "isla", "isla:files",
       R"(["C:\\b.mov","C:\\a.mov"])"},
      {[&] { return state::emit_convert_progress(*sh_, progress); }, "isla", "isla:convert",
       R"({"done":0,"total":3,"pct":0.0,"file":"a.mov","finished":false,"ok":0,"error":null,"out":null})"},
      {[&] { return state::emit_dock_state(*sh_, dock); }, "dock", "dock:state",
       R"({"items":[],"size":52,"magnify":true,"mac":true,"glassIcons":false,"autohide":"smart",)"
       R"("position":"bottom","magLevel":1.8,"tint":"auto","tintColor":""})"},
      {[&] { return state::emit_flag(*sh_, "control", state::event::kControlHover, true); }, "control",
       "control:hover", "true"},
      {[&] { return state::emit_open(*sh_, "spot", state::event::kSpotOpen); }, "spot", "spot:open", "null"},
      {[&] { return state::emit(*sh_, state::event::kLang, Json("fr")); }, "", "tovask:lang", R"("fr")"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.emit().ok()) << c.event;
    const auto sent = sh_->take_events();
    ASSERT_EQ(sent.size(), 1u) << c.event;
    EXPECT_EQ(sent[0].label, c.label) << c.event;
    EXPECT_EQ(sent[0].event, c.event);
    EXPECT_EQ(base::to_json(sent[0].payload), c.payload) << c.event;
  }
}

TEST_F(EventsTest, ANameThatBreaksTheRuleDeliversNothing) {
  for (const char* name : {"dock state", "dock.state", "", "isla:alert!", "x\xE2\x80\x94y", "bad\xFF"}) {
    EXPECT_FALSE(state::emit(*sh_, name, Json(1)).ok()) << name;
    EXPECT_FALSE(state::emit_to(*sh_, "main", name, Json(1)).ok()) << name;
  }
  EXPECT_TRUE(sh_->take_events().empty());
  for (const char* name : {"tovask:update-progress", "a/b_c:D9", "isla:álbum", "ventana:画面"})
    EXPECT_TRUE(state::valid_event_name(name)) << name;
  // A window that does not exist: nothing delivered, no error.
  EXPECT_TRUE(state::emit_open(*sh_, "nowhere", state::event::kStartOpen).ok());
}

TEST(EventTable, ThirtyOneNamesThatFollowTheNamingRule) {
  std::set<std::string_view> names;
  for (const auto& e : state::all_events()) {
    EXPECT_TRUE(state::valid_event_name(e.name)) << e.name;
    names.insert(e.name);
    const std::string_view prefix = e.name.substr(0, e.name.find(':') + 1);
    if (e.target.empty() || e.target == "main" || e.target == "wall-")
      EXPECT_EQ(prefix, "tovask:") << e.name;
    else
      EXPECT_EQ(prefix, std::string(e.target) + ":") << e.name;
  }
  EXPECT_EQ(names.size(), 31u);
}

TEST(Payloads, JsonForms) {
  state::NowPlaying np{"Song", "Artist", "Player", true, 42, INFINITY, std::nullopt};
  const std::vector<std::pair<Json, std::string>> cases = {
      {state::now_playing_json(std::nullopt), "null"},
      {state::now_playing_json(np),
       R"({"title":"Song","artist":"Artist","app":"Player","playing":true,"position":42.0,"duration":null,"art":null})"},
      {state::weather_json({-3, "snow", "Oslo"}), R"({"temp":-3,"kind":"snow","city":"Oslo"})"},
      {state::device_json({"Buds", "headphones", std::nullopt, ""}),
       R"({"name":"Buds","kind":"headphones","battery":null,"detail":""})"},
      {state::device_json({"Mouse", "mouse", 7, "x"}), R"({"name":"Mouse","kind":"mouse","battery":7,"detail":"x"})"},
      {state::front_app_json({"Explorer", true}), R"({"name":"Explorer","explorer":true})"},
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
