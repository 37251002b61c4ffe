// The widget commands as pages call them, through the command table: the zones report, the
// editor window, storing the edited layout, and the battery reading.
#include <gtest/gtest.h>

#include <map>

#include "app/commands/dispatcher.h"
#include "base/file.h"
#include "shell/task_runtime.h"
#include "state/lang.h"
#include "widgets/widget_zones.h"
#include "widgets_fixture.h"

using namespace widgets_test;

namespace {

// Every test runs commands by name against the shell that start() builds, so each one covers
// argument reading, the command and the reply together. SetUp replaces the base class's version:
// it calls start(), which calls make() itself.
class CommandsTest : public WidgetsTest {
 protected:
  // The expected error texts are Spanish, so the language is set before anything runs. It is set
  // by a free function and not on the shell, so TearDown puts English back for the tests that
  // follow.
  void SetUp() override {
    state::set_ui_lang(state::UiLang::kSpanish);
    start(1.0);
  }
  void TearDown() override { state::set_ui_lang(state::UiLang::kEnglish); }
  void start(double scale) {
    make(scale);
    // The handler reads sh, sim and runtime through `this` at each call. A shell made by a second
    // start() therefore gets a Context with the new objects.
    sh->set_command_handler([this](shell::Invocation& call, shell::Reply& reply) {
      return dispatcher.dispatch(app::commands::Context{*sh, *sim, *runtime, ""}, call, reply);
    });
  }
  // The label says which window the command comes from. It defaults to the editor's own, so a test
  // passes "main" or "wall-0" where another page would be calling.
  base::Result<Json> call(const std::string& command, Json args = Json::object(), const std::string& label = "wedit") {
    return sh->invoke(label, command, std::move(args));
  }
  std::optional<shell::WindowInfo> editor() {
    for (auto& w : sh->windows())
      if (w.label == "wedit") return w;
    return std::nullopt;
  }
  // The editor's page saves as the page of the window that goes: the answer must reach it while
  // that window is still there. Then the loop runs until the editor is gone.
  void save_from_editor(Json args) {
    // Empty until the reply runs, then whether the editor was still open at that moment. The first
    // wait below needs the empty state to tell "no answer yet" from "answered after closing".
    std::optional<bool> open_at_answer;
    sh->handle_call(shell::Caller{"wedit"}, "widgets_save", std::move(args), shell::Reply([&](bool ok, Json v) {
                      EXPECT_TRUE(ok && v.is_null()) << v;
                      open_at_answer = editor().has_value();
                    }));
    ASSERT_TRUE(sh->run_until([&] { return open_at_answer.has_value(); }));
    EXPECT_TRUE(*open_at_answer) << "answered before the editor closes";
    EXPECT_TRUE(sh->run_until([&] { return !editor(); })) << "the editor closed";
  }
  // The shell's event list is read from the start of the test, so a count covers every save so
  // far.
  std::vector<shell::test::SentEvent> configs() {
    std::vector<shell::test::SentEvent> out;
    for (auto& e : sh->events())
      if (e.event == "tovask:config") out.push_back(e);
    return out;
  }
  Json saved_file() { return Json::parse(*base::read_file(dir() / "config.json")); }

  std::unique_ptr<shell::TaskRuntime> runtime = shell::TaskRuntime::create({2, 2}).value();
  app::commands::Dispatcher dispatcher{app::commands::command_table()};
};

// A valid item that tests copy and then change. Used twice as it stands, it makes two widgets with
// the id "a".
const Json kClock = {{"id", "a"}, {"kind", "clock"}, {"x", 0.1}, {"y", 0.2}, {"size", "s"}};

}  // namespace

TEST_F(CommandsTest, ZonesAreReplacedWholeAndAListThatDoesNotReadChangesNothing) {
  // A zone may be an object or a bare array in the order kind, x, y, w, h. The object has its keys
  // in reverse and an unknown one, to show that neither matters.
  ASSERT_TRUE(call("widgets_hit", {{"items", Json::parse(R"([{"h":4,"w":3,"y":2,"x":1,"kind":"clock","more":0},
                                                                 ["music",5,6,7,8]])")}}, "wall-0").ok());
  const std::vector<widgets::Zone> both = {{"clock", 1, 2, 3, 4}, {"music", 5, 6, 7, 8}};
  EXPECT_EQ(widgets::widget_zones(*sh)->zones(), both);
  // In turn: a missing h, an array one short, one too long, text for a number, a number for the
  // kind, an object instead of the list, and null.
  for (const char* bad : {R"([{"kind":"clock","x":1,"y":2,"w":3}])", R"([["clock",1,2,3]])",
                          R"([["clock",1,2,3,4,5]])", R"([["clock","1",2,3,4]])", R"([[7,1,2,3,4]])", R"({"kind":"x"})",
                          "null"}) {
    SCOPED_TRACE(bad);
    auto r = call("widgets_hit", {{"items", Json::parse(bad)}}, "wall-0");
    ASSERT_FALSE(r.ok());
    // rfind with position 0 matches only at the start of the text, so this checks a prefix and
    // leaves the rest of the wording open.
    EXPECT_EQ(r.error().rfind("invalid args `items` for command `widgets_hit`: ", 0), 0u) << r.error();
  }
  EXPECT_EQ(widgets::widget_zones(*sh)->zones(), both);
  // An empty list is valid input, unlike null above, and clears the zones.
  ASSERT_TRUE(call("widgets_hit", {{"items", Json::array()}}, "wall-0").ok());
  EXPECT_TRUE(widgets::widget_zones(*sh)->zones().empty());
}

TEST_F(CommandsTest, TheEditorCoversThePrimaryMonitorInLogicalPixelsAndIsMadeOnce) {
  // SetUp has already built a pair at scale 1. The shell was made on *sim, so it has to go first;
  // make() assigns sim before sh and would otherwise destroy the platform under a living shell.
  sh.reset();
  sim.reset();
  start(1.5);
  ASSERT_EQ(call("widgets_edit", Json::object(), "main").value(), Json(nullptr));
  auto w = editor();
  ASSERT_TRUE(w);
  const auto& o = w->options;
  EXPECT_EQ(o.page, "widgets_edit.html");
  EXPECT_EQ(o.title, "Editar widgets");
  // At scale 1.5 the scenario's monitor is 2880 x 1620 physical pixels, and 2880 / 1.5 = 1920,
  // 1620 / 1.5 = 1080. At scale 1 both units would agree and the test would prove nothing.
  EXPECT_EQ(std::vector<double>({*o.x, *o.y, o.width, o.height}), std::vector<double>({0, 0, 1920, 1080}));
  EXPECT_TRUE(o.transparent && o.always_on_top && o.skip_taskbar && o.visible);
  EXPECT_FALSE(o.decorations || o.resizable);
  // A second call only focuses the one there is.
  ASSERT_EQ(call("widgets_edit", Json::object(), "main").value(), Json(nullptr));
  // The same window handle shows that the first window is still there and was not closed and made
  // again.
  EXPECT_EQ(editor()->hwnd, w->hwnd);
}

TEST_F(CommandsTest, WithoutAPrimaryMonitorNoEditorIsMade) {
  // Only the next enumeration fails, so the command has no monitor to place the editor on and
  // answers with the Spanish text.
  ASSERT_TRUE(sim->fail_next("enum_display_monitors").ok());
  EXPECT_EQ(call("widgets_edit", Json::object(), "main").error(), "Sin pantalla");
  EXPECT_FALSE(editor());
}

TEST_F(CommandsTest, SavingStoresTheLayoutWithItsKindsAnnouncesItAndClosesTheEditor) {
  ASSERT_TRUE(call("widgets_edit", Json::object(), "main").ok());
  Json two = Json::array({kClock, kClock});
  // Ids must differ within a layout, while kinds may repeat.
  two[1]["id"] = "b";
  save_from_editor({{"layout", two}, {"grid", false}});
  const auto c = stored();
  // The plain list of kinds follows the layout item by item, so two clocks give "clock" twice and
  // not once.
  EXPECT_EQ(c.widgets, (std::vector<std::string>{"clock", "clock"}));
  ASSERT_EQ(c.widget_layout.size(), 2u);
  EXPECT_EQ(c.widget_layout[1].id, "b");
  EXPECT_FALSE(c.widgets_grid);
  EXPECT_EQ(saved_file()["widgets"], Json::array({"clock", "clock"}));
  ASSERT_EQ(configs().size(), 1u);
  EXPECT_EQ(configs()[0].payload["widgetLayout"].size(), 2u);

  // An empty layout empties both lists; the grid flag is kept when it is not given.
  ASSERT_TRUE(call("widgets_save", {{"layout", Json::array()}}).ok());
  EXPECT_TRUE(stored().widget_layout.empty());
  EXPECT_TRUE(stored().widgets.empty());
  EXPECT_FALSE(stored().widgets_grid);
}

TEST_F(CommandsTest, SavingWithoutALayoutOnlyClosesAndABadArgumentStoresNothing) {
  const auto before = stored();
  ASSERT_TRUE(call("widgets_edit", Json::object(), "main").ok());
  // A good item followed by a number, an object where the list belongs, and a good layout with a
  // bad grid. The last shows that all arguments are read before one is applied: its empty layout
  // would otherwise wipe the widget the fixture placed.
  for (const Json& bad : {Json{{"layout", Json::array({kClock, 5})}}, Json{{"layout", {{"id", "a"}}}},
                          Json{{"layout", Json::array()}, {"grid", "no"}}}) {
    SCOPED_TRACE(bad.dump());
    auto r = call("widgets_save", bad);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("for command `widgets_save`"), std::string::npos) << r.error();
    EXPECT_TRUE(editor());
  }
  // A null layout counts as none, so the grid sent with it must not change the config either.
  save_from_editor({{"layout", nullptr}, {"grid", false}});
  ASSERT_TRUE(call("widgets_save").ok());  // the editor's Escape: nothing to close any more
  EXPECT_EQ(stored(), before);
  EXPECT_TRUE(configs().empty());
}

TEST_F(CommandsTest, ALayoutPastItsBoundsIsRefusedInTheUsersLanguageAndOneOffTheScreenIsPlacedOnIt) {
  ASSERT_TRUE(call("widgets_edit", Json::object(), "main").ok());
  const auto before = stored();
  Json many = Json::array();
  // The ids are all different, so the only rule this layout breaks is the count: 20000 against a
  // maximum of 256.
  for (int i = 0; i < 20000; ++i) many.push_back({{"id", "w" + std::to_string(i)}, {"kind", "clock"}, {"size", "s"}});
  Json twice = Json::array({kClock, kClock});
  Json long_note = Json::array({{{"id", "n"}, {"kind", "notes"}, {"text", std::string(100000, 't')}}});
  for (const auto& [layout, error] : {std::pair{many, "Demasiados widgets (máximo 256)"},
                                      std::pair{twice, "Dos widgets tienen el mismo id «a»"},
                                      std::pair{long_note, "El campo «text» de un widget es demasiado largo (máximo 8192 bytes)"}}) {
    auto r = call("widgets_save", {{"layout", layout}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), error);
    // A refused save leaves the editor open, so the user's work on the layout is not lost.
    EXPECT_TRUE(editor()) << error;
  }
  EXPECT_EQ(stored(), before);
  EXPECT_TRUE(configs().empty());

  // Out of range is corrected, not refused: x = 1e308 is still a finite number and comes down to
  // 1, y = -2 comes up to 0, and the size "xxl" becomes "s".
  Json off = Json::array({{{"id", "a"}, {"kind", "clock"}, {"x", 1e308}, {"y", -2}, {"size", "xxl"}}});
  ASSERT_TRUE(call("widgets_save", {{"layout", off}}).ok());
  const auto after = stored();
  const auto& w = after.widget_layout.at(0);
  EXPECT_EQ(std::make_tuple(w.x, w.y, w.size), std::make_tuple(1.0, 0.0, std::string("s")));
  // The file must hold the corrected value too, not only the config in memory.
  EXPECT_EQ(saved_file()["widgetLayout"][0]["x"], 1.0);
}

TEST_F(CommandsTest, TheBatteryReadsAsNullOrMainsAndPercent) {
  struct Case {
    sim::PowerSpec power;
    const char* reply;
  };
  // A battery whose percentage is unknown reads the same as no battery. Otherwise the reply is the
  // pair charger, percent.
  const Case cases[] = {
      {{.battery = false}, "null"},
      {{.battery = true, .charger = false, .percent = 42}, "[false,42]"},
      {{.battery = true, .charger = true, .percent = 100}, "[true,100]"},
      {{.battery = true, .charger = false, .percent = std::nullopt}, "null"},
  };
  for (const auto& c : cases) {
    sim->set_power(c.power);
    // Comparing the serialized text also fixes the number's form: 42 passes where 42.0 would not.
    EXPECT_EQ(base::to_json(call("battery_state", Json::object(), "wall-0").value()), c.reply);
  }
}

TEST_F(CommandsTest, AServiceKeyOfTheLayoutReachesOnlyTheWidgetWindowsAndIsStoredProtected) {
  // Three windows of different roles, so that one save shows what each of them is sent.
  for (const char* label : {"main", "wall-0", "dock"})
    ASSERT_TRUE(sh->create_window({.label = label, .width = 10, .height = 10, .x = 1900, .y = 1060}).ok());
  Json item = kClock;
  item["kind"] = "stripe";
  item["opts"] = {{"key", "sk_live_51secret"}, {"range", "7d"}};
  ASSERT_TRUE(call("widgets_save", {{"layout", Json::array({item})}}).ok());
  std::map<std::string, Json> sent;
  // Keyed by window label. Comparing whole maps also fails if a window is left out or an
  // unexpected one gets the event.
  for (const auto& e : configs()) sent[e.label] = e.payload["widgetLayout"][0]["opts"]["key"];
  EXPECT_EQ(sent, (std::map<std::string, Json>{{"main", ""}, {"wall-0", "sk_live_51secret"}, {"dock", ""}}));
  // The raw text is searched, not one parsed field, so a copy of the key anywhere in the file is
  // caught. The next check shows that the stored form can still be turned back into the key.
  EXPECT_EQ(base::read_file(dir() / "config.json")->find("sk_live_51secret"), std::string::npos);
  EXPECT_EQ(*state::widget_service_key(stored().widget_layout[0]), "sk_live_51secret");
  // A layout that does not read names no value in its error.
  item["x"] = "sk_live_51secret";
  auto r = call("widgets_save", {{"layout", Json::array({item})}});
  ASSERT_FALSE(r.ok());
  // Searching for just the key's opening characters also catches an error that quotes a shortened
  // value.
  EXPECT_EQ(r.error().find("sk_live"), std::string::npos) << r.error();
}

TEST_F(CommandsTest, AServiceKeyThatCannotBeProtectedIsNotSavedAndTheUserIsTold) {
  state::set_ui_lang(state::UiLang::kEnglish);
  Json item = kClock;
  item["kind"] = "stripe";
  item["opts"] = {{"key", "sk_live_51secret"}};
  // The save itself still succeeds: losing the key must not cost the user the rest of the layout.
  ASSERT_TRUE(sim->fail_next("protect").ok());
  ASSERT_TRUE(call("widgets_save", {{"layout", Json::array({item})}}).ok());
  const auto file = base::read_file(dir() / "config.json");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->find("sk_live_51secret"), std::string::npos) << "never in the clear";
  EXPECT_NE(file->find("stripe"), std::string::npos) << "the layout itself is saved";
  std::vector<std::string> toasts;
  for (const auto& e : sh->events())
    if (e.event == "tovask:toast") toasts.push_back(e.payload.get<std::string>());
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].rfind("A widget's service key couldn't be protected", 0), 0u) << toasts[0];
}

TEST_F(CommandsTest, StatisticsCarryTheProcessListsOnlyWhenAskedFor) {
  // A missing, null or false flag all mean no lists.
  for (const Json& args : {Json::object(), Json{{"procs", nullptr}}, Json{{"procs", false}}}) {
    auto r = call("sys_stats", args, "wall-0");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_FALSE(r->contains("topCpu") || r->contains("topRam")) << args.dump();
  }
  EXPECT_TRUE(call("sys_stats", {{"procs", true}}, "wall-0")->contains("topRam"));
  // Text is not converted to a flag, so "yes" is an argument error and not true.
  EXPECT_EQ(call("sys_stats", {{"procs", "yes"}}, "wall-0").error().rfind("invalid args `procs` for command `sys_stats`: ", 0), 0u);
}
