/*
 * Tests the app's commands as pages call them: through the shell, from a named window, against a
 * simulated Windows. Most change a setting with set_config and then check its traces: the reply,
 * the stored state, config.json, the windows, the events sent and the calls made to the wallpaper
 * side. Events and calls pile up, so a test clears the events or notes the number of calls before
 * the step it measures. The last test needs no app and checks the JSON of a state snapshot
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <map>

#include "app/snapshot.h"
#include "app_fixture.h"
#include "state/events.h"
#include "state/store.h"
#include "test_support/processes.h"

using namespace app_test;
using namespace std::chrono_literals;

namespace {

// Starts the app for each test and drops the start-up events, so the events a test counts are its
// own.
class CommandsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(start().ok());
    state::set_ui_lang(state::UiLang::kEnglish);  // the sim's Windows speaks Spanish
    sh->take_events();
  }
  // The main window's copy of the settings, changed by `patch`.
  Json page_config(const Json& patch) {
    // set_config takes the whole record and gives a missing key its default, so a patch has to be
    // laid over the current settings. They are read as "main" because other windows get an empty
    // AI key.
    Json c = (*sh->invoke("main", "get_state"))["config"];
    for (const auto& [k, v] : patch.items()) c[k] = v;
    return c;
  }
  // `from` changes only who sends the record; its content is still the main window's copy.
  base::Result<Json> set_config(const Json& patch, const std::string& from = "main") {
    return sh->invoke(from, "set_config", Json{{"config", page_config(patch)}});
  }
};

}  // namespace

TEST_F(CommandsTest, TheControlCentreWindowFollowsItsSetting) {
  ASSERT_TRUE(set_config({{"controlCenter", true}}).ok());
  EXPECT_TRUE(stored().control_center);
  ASSERT_TRUE(sh->has_window("control"));
  ASSERT_TRUE(set_config({{"controlCenter", false}}).ok());
  EXPECT_FALSE(sh->has_window("control"));
}

TEST_F(CommandsTest, TheMenuBarWindowFollowsItsSetting) {
  ASSERT_TRUE(set_config({{"menuBar", true}}).ok());
  ASSERT_TRUE(sh->has_window("menubar"));
  // Left, top, right and bottom: a window 820 wide and 640 high in the corner of the screen.
  EXPECT_EQ(sim->windows().get_window_rect(sh->native_handle("menubar").value()).value(), (platform::Rect{0, 0, 820, 640}));
  ASSERT_TRUE(set_config({{"menuBar", false}}).ok());
  EXPECT_FALSE(sh->has_window("menubar"));
}

TEST_F(CommandsTest, OneTickOfTheOverlaysWatcherServesAllFourOverlays) {
  // Three are switched on here; the fourth, the island, is on by default.
  ASSERT_TRUE(set_config({{"dock", true}, {"controlCenter", true}, {"menuBar", true}}).ok());
  // The dock is ticked only once its page has reported its rectangle.
  ASSERT_TRUE(sh->invoke("dock", "dock_hit", Json{{"x", 500}, {"y", 300}, {"w", 900}, {"h", 80}}).ok());
  ASSERT_TRUE(parked());
  // Cleared just before the clock moves, so the events found below come from this tick.
  sh->take_events();
  clock.advance(50ms);
  for (const auto& name : {state::event::kIslaVisible, state::event::kDockVisible, state::event::kControlVisible,
                           state::event::kMenubarVisible}) {
    const std::string event{std::string_view(name)};
    // An event's name starts with the label of its window: "isla:style" belongs to "isla".
    const std::string label = event.substr(0, event.find(':'));
    EXPECT_TRUE(sh->run_until([&] { return !events_to(label, event).empty(); })) << event;
  }
}

TEST_F(CommandsTest, TheDockWindowFollowsItsSettings) {
  ASSERT_TRUE(set_config({{"dock", true}}).ok());
  ASSERT_TRUE(sh->has_window("dock"));
  // Asks again at each use, since the settings move the window.
  auto rect = [&] { return sim->windows().get_window_rect(sh->native_handle("dock").value()).value(); };
  EXPECT_EQ(rect().bottom, 1032);  // on the work area, above the taskbar
  EXPECT_EQ(rect().width(), 1920);
  ASSERT_TRUE(set_config({{"dockPosition", "right"}}).ok());
  // A strip 380 wide at the right edge, from x = 1540 to 1920, as high as the work area.
  EXPECT_EQ(rect(), (platform::Rect{1920 - 380, 0, 1920, 1032}));
  ASSERT_TRUE(set_config({{"dock", false}}).ok());
  EXPECT_FALSE(sh->has_window("dock"));
}

TEST_F(CommandsTest, TheIslandIsMadeAtSetUpAndFollowsItsSettings) {
  ASSERT_TRUE(sh->has_window("isla")) << "the setting is on by default";
  struct Case {
    Json patch;
    std::size_t styles;  // isla:style events sent
  };
  // The changes add up from case to case. The shortcut's name matters only by being blank or not:
  // setting "Spotify" sends one event, going on to "Steam" sends none, and the blank " \t" sends
  // one again.
  const Case cases[] = {
      {{{"islaStyle", "notch"}}, 1},    {{{"islaSides", false}}, 1},      {{{"notchLeft", "date"}}, 1},
      {{{"notchRight", "weather"}}, 1}, {{{"shortcutName", "Spotify"}}, 1}, {{{"shortcutName", "Steam"}}, 0},
      {{{"shortcutName", " \t"}}, 1},  {{{"sceneFps", 60}}, 0},          {{{"islaFsHide", false}}, 0},
  };
  for (const auto& c : cases) {
    sh->take_events();
    ASSERT_TRUE(set_config(c.patch).ok()) << c.patch;
    EXPECT_EQ(events_named(state::event::kIslaStyle).size(), c.styles) << c.patch;
  }
  // Kept to compare with the handle after the island is switched off and on; a window merely
  // hidden would still have the same one.
  const auto h = *sh->native_handle("isla");
  EXPECT_EQ(sim->windows().get_window_rect(h)->top, 0) << "the notch is glued to the top";

  ASSERT_TRUE(set_config({{"isla", false}}).ok());
  EXPECT_FALSE(sh->has_window("isla"));
  ASSERT_TRUE(set_config({{"isla", true}}).ok());
  ASSERT_TRUE(sh->has_window("isla"));
  EXPECT_NE(*sh->native_handle("isla"), h) << "made anew";
}

TEST_F(CommandsTest, SetConfigStoresTheNormalisedRecordAndKeepsTheKeysOtherCommandsOwn) {
  struct Case {
    const char* key;
    Json sent;
    Json stored;
  };
  // Numbers out of range are moved to the nearest bound, not refused: 0 frames per second becomes
  // 15 and 500 becomes 144. A dock position that is unknown, or written in another case, becomes
  // "bottom". " odd " shows that a free text is neither checked nor trimmed.
  const Case cases[] = {
      {"sceneFps", 0, 15},         {"sceneFps", 500, 144},      {"rotateMinutes", 0, 1},  {"rotateMinutes", 5000, 1440},
      {"dockSize", 10, 24},        {"dockSize", 200, 96},       {"dockMag", 0.5, 1.1},    {"dockMag", 3, 2.4},
      {"volume", -1, 0.0},         {"volume", 2, 1.0},          {"glassLevel", 1.5, 1.0}, {"dockPosition", "top", "bottom"},
      {"dockPosition", "Left", "bottom"}, {"dockPosition", "right", "right"}, {"notchLeft", " odd ", " odd "},
  };
  for (const auto& c : cases) {
    auto r = set_config({{c.key, c.sent}});
    ASSERT_TRUE(r.ok()) << c.key << ": " << r.error();
    EXPECT_EQ((*r)[c.key], c.stored) << c.key << " " << c.sent;
  }
  // The file must hold the last value sent for each key, with the spaces in " odd " kept.
  const auto file = base::read_file(app_dir() / "config.json");
  EXPECT_NE(file->find("\"notchLeft\": \" odd \""), std::string::npos);
  EXPECT_NE(file->find("\"dockPosition\": \"right\""), std::string::npos);

  // Owned keys keep their stored values whatever the page sends; the rest comes from the page.
  auto r = set_config({{"assignments", {{"0", "x"}}}, {"favorites", {"a"}}, {"lang", "fr"}, {"taskbar", "dark"},
                       {"dockPinned", {"k"}}, {"desktopMacIcons", true}, {"pausedAll", true}});
  // The command succeeds although it ignores most of the patch; pausedAll is the one key here that
  // the page may set.
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["assignments"], Json::object());
  EXPECT_EQ((*r)["favorites"], Json::array());
  EXPECT_EQ((*r)["lang"], stored().lang);
  EXPECT_EQ((*r)["taskbar"], "off");
  EXPECT_EQ((*r)["dockPinned"], Json::array());
  EXPECT_EQ((*r)["desktopMacIcons"], false);
  EXPECT_EQ((*r)["pausedAll"], true);
  EXPECT_TRUE(stored().paused_all);

  // An empty object is every default; the announcement and the status refresh follow.
  sh->take_events();
  // Calls made so far; the comparison starts behind them and expects exactly two, in this order.
  const auto before = wall.get().size();
  ASSERT_TRUE(sh->invoke("main", "set_config", Json{{"config", Json::object()}}).ok());
  EXPECT_FALSE(stored().paused_all);
  ASSERT_EQ(events_to("main", state::event::kConfig).size(), 1u);
  const auto calls = wall.get();
  EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()),
            (std::vector<std::string>{"compute_wall_statuses", "publish_wall_statuses"}));
}

TEST_F(CommandsTest, SetConfigRefusesAMalformedRecordWithoutChangingAnything) {
  // The whole record is compared at the end, so a refused change that altered any one field would
  // show.
  const auto was = stored();
  EXPECT_EQ(sh->invoke("main", "set_config", Json::object()).error(),
            "invalid args `config` for command `set_config`: command set_config missing required key config");
  // A negative number, a fraction and a null: types the record cannot hold, unlike a number out of
  // range, which is corrected.
  for (const Json& bad : {Json{{"sceneFps", -1}}, Json{{"sceneFps", 30.5}}, Json{{"isla", nullptr}}}) {
    auto r = set_config(bad);
    ASSERT_FALSE(r.ok()) << bad;
    // Only the start is compared, since the rest depends on which value was wrong.
    EXPECT_EQ(r.error().rfind("invalid args `config` for command `set_config`: ", 0), 0u) << r.error();
  }
  EXPECT_EQ(sh->invoke("main", "set_config", Json{{"config", "x"}}).ok(), false);
  EXPECT_EQ(stored(), was);
  EXPECT_TRUE(events_named(state::event::kConfig).empty());
}

TEST_F(CommandsTest, SetConfigRefusesTextsAndListsPastTheirBoundsInTheUsersLanguage) {
  const auto was = stored();
  state::set_ui_lang(state::UiLang::kSpanish);
  // 100000 bytes against a limit of 2048: a text that is too long is refused, not cut.
  EXPECT_EQ(set_config({{"shortcutName", std::string(100000, 's')}}).error(),
            "El ajuste «shortcutName» es demasiado largo (máximo 2048 bytes)");
  Json kinds = Json::array();
  for (int i = 0; i < 20000; ++i) kinds.push_back("clock");
  // 20000 entries against a limit of 256; each entry is an ordinary widget kind, so the number
  // alone is the reason.
  EXPECT_EQ(set_config({{"widgets", kinds}}).error(), "El ajuste «widgets» tiene demasiadas entradas (máximo 256)");
  state::set_ui_lang(state::UiLang::kEnglish);
  EXPECT_EQ(stored(), was);
  EXPECT_TRUE(events_named(state::event::kConfig).empty());
}

// A failed action ends the command with its text: what the page sent stays saved, the actions
// after it do not run, and only the calling page, which keeps its own copy, hears of it.
TEST_F(CommandsTest, AFailedStartWithWindowsEndsTheCommandWithTheChangeSaved) {
  auto on = set_config({{"autostart", true}});
  ASSERT_TRUE(on.ok()) << on.error();
  // Item 3 of the tray menu is start with Windows, and the last three characters of its text are
  // its check mark.
  EXPECT_EQ(tray_items()[3].substr(tray_items()[3].size() - 3), "[x]") << "the tray follows the settings";
  // Off again, so that the next request to turn it on is a change and reaches the failing step.
  ASSERT_TRUE(set_config({{"autostart", false}}).ok());

  autostart_fails = true;
  sh->take_events();
  const auto calls_before = wall.get().size();
  // Three changes at once: autostart fails, while the frame rate and the island's style show what
  // was saved and what no longer ran.
  auto r = set_config({{"autostart", true}, {"sceneFps", 60}, {"islaStyle", "notch"}});
  EXPECT_EQ(r.error(), "Couldn't turn on start with Windows");
  EXPECT_TRUE(stored().autostart);
  EXPECT_EQ(stored().scene_fps, 60u);
  const auto saved = base::read_file(app_dir() / "config.json");
  EXPECT_NE(saved->find("\"autostart\": true"), std::string::npos);
  EXPECT_NE(saved->find("\"sceneFps\": 60"), std::string::npos);
  EXPECT_EQ(tray_items()[3].substr(tray_items()[3].size() - 3), "[ ]") << "the check mark is left alone";
  EXPECT_TRUE(events_named(state::event::kConfig).empty());
  EXPECT_TRUE(events_named(state::event::kIslaStyle).empty()) << "the later actions do not run";
  const auto calls = wall.get();
  EXPECT_EQ(std::vector<std::string>(calls.begin() + calls_before, calls.end()),
            std::vector<std::string>{"set_autostart:on"})
      << "nor does the status refresh";
}

// The reactions run in a fixed order: the island's window before start with Windows, the island's
// style before the other windows, the dock's own settings once every window stands. A window that
// cannot be made ends the command there, as a failed start with Windows does.
TEST_F(CommandsTest, AWindowThatCannotBeMadeEndsTheCommandAfterTheReactionsBeforeIt) {
  // In the first case the island's window fails, before anything else has run. In the second,
  // start with Windows and the island's style have run when the menu bar fails, and the control
  // centre and the dock's settings have not.
  struct Case {
    Json from, patch;
    const char* label;                    // the window that cannot be made
    std::vector<std::string> wall_calls;  // start with Windows, called or not
    std::size_t styles;                   // isla:style events: the island's style ran before
  } cases[] = {
      {{{"isla", false}}, {{"isla", true}, {"autostart", true}, {"islaStyle", "notch"}}, "isla", {}, 0},
      {{{"isla", true}},
       {{"autostart", true}, {"islaStyle", "notch"}, {"menuBar", true}, {"controlCenter", true}, {"dockSize", 70}},
       "menubar", {"set_autostart:on"}, 1},
  };
  // Common starting values that differ from the patches, so each patched setting is a real change
  // in both cases. "isla" is not among them, because each case sets its own.
  const Json start{{"dock", true}, {"autostart", false}, {"islaStyle", "auto"}, {"menuBar", false},
                   {"controlCenter", false}, {"dockSize", 52}};
  for (const auto& c : cases) {
    Json from = c.from;
    for (const auto& [k, v] : start.items()) from[k] = v;
    ASSERT_TRUE(set_config(from).ok());
    sh->take_events();
    const auto calls_before = wall.get().size();
    // Armed only after the starting settings are in place: it fails the next window made, and
    // setting up may make one itself.
    ASSERT_TRUE(sim->fail_next("create_window").ok());
    auto r = set_config(c.patch);
    EXPECT_EQ(r.error(), std::string("the window ") + c.label + " could not be created") << c.patch;
    const auto calls = wall.get();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + calls_before, calls.end()), c.wall_calls) << c.patch;
    EXPECT_EQ(events_named(state::event::kIslaStyle).size(), c.styles) << c.patch;
    // In the second case the control centre was asked for as well, but its turn comes after the
    // menu bar's.
    EXPECT_FALSE(sh->has_window("control")) << "nor do the windows after it";
    EXPECT_TRUE(events_named(state::event::kDockState).empty()) << "the dock's own settings wait for every window";
    EXPECT_TRUE(events_named(state::event::kConfig).empty());
  }
}

// The AI key cannot be protected for the user: the other settings are saved and applied, the key
// works for now, the file never holds it in the clear, and the user is told in their language.
TEST_F(CommandsTest, AnAIKeyThatCannotBeProtectedIsNotSavedAndTheUserIsTold) {
  state::set_ui_lang(state::UiLang::kSpanish);
  // Fails one call only, so the save further down can protect the key.
  ASSERT_TRUE(sim->fail_next("protect").ok());
  auto r = set_config({{"aiKey", "sk-UNSAVED"}, {"sceneFps", 60}});
  ASSERT_TRUE(r.ok()) << r.error();
  // The key is in the state even though it is not in the file, so questions can use it until the
  // app closes.
  EXPECT_EQ((*r)["aiKey"], "sk-UNSAVED");
  std::string saved = *base::read_file(app_dir() / "config.json");
  EXPECT_NE(saved.find("\"sceneFps\": 60"), std::string::npos) << saved;
  // Looks for the distinctive part of the key, which would show up even if only a piece of it had
  // been written.
  EXPECT_EQ(saved.find("UNSAVED"), std::string::npos) << saved;
  const auto toasts = events_to("main", state::event::kToast);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].payload,
            "No pude proteger tu clave de la IA para esta cuenta de Windows, así que no se guardó; funciona hasta que "
            "cierres Quillbeam. El resto de tus ajustes sí se guardó.");
  EXPECT_EQ(events_to("main", state::event::kConfig).size(), 1u);

  // The next change saves it protected, and tells nothing.
  sh->take_events();
  // An unrelated setting is enough, because a change writes the whole record and so tries to
  // protect the key again.
  ASSERT_TRUE(set_config({{"sound", true}}).ok());
  EXPECT_TRUE(events_named(state::event::kToast).empty());
  saved = *base::read_file(app_dir() / "config.json");
  // This alone would also hold if the key had been left out; loading the file below shows that it
  // was saved.
  EXPECT_EQ(saved.find("UNSAVED"), std::string::npos);
  EXPECT_EQ(state::load_state(app_dir(), sim->files()).config.ai_key, "sk-UNSAVED");
}

TEST_F(CommandsTest, OnlyTheMainWindowSeesOrReplacesTheAIKey) {
  auto r = set_config({{"aiKey", "sk-secret"}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["aiKey"], "sk-secret");
  for (const char* other : {"dock", "wall-0", "wedit", "isla"}) {
    EXPECT_EQ((*sh->invoke(other, "get_state"))["config"]["aiKey"], "") << other;
    // A window that was sent an empty key and sends it back does not erase the stored one.
    auto back = sh->invoke(other, "set_config", Json{{"config", (*sh->invoke(other, "get_state"))["config"]}});
    // The change is accepted, not refused; the empty key in it is ignored and the reply stays
    // empty as well.
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ((*back)["aiKey"], "") << other;
  }
  EXPECT_EQ((*sh->invoke("main", "get_state"))["config"]["aiKey"], "sk-secret");
  EXPECT_EQ(stored().ai_key, "sk-secret");
  // Goes over the events of the whole test, so the changes the other windows sent are covered too.
  for (const auto& e : events_named(state::event::kConfig))
    if (e.label != "main") {
      EXPECT_EQ(e.payload["aiKey"], "");
    }
}

// Sends 60 calls without waiting for any reply and checks that each gets exactly one, of the right
// kind.
TEST_F(CommandsTest, LoopAndTaskCommandsFromSeveralWindowsGetOneReplyEach) {
  struct Answer {
    std::string label, command;
    // Counts instead of flagging, so a second reply to the same call is noticed.
    int replies = 0;
    bool ok = false;
    Json value;
  };
  std::mutex mu;
  std::vector<Answer> answers;
  const char* labels[] = {"main", "dock", "wall-0"};
  const char* commands[] = {"get_state", "set_config", "get_lang", "update_last", "no_such_command"};
  for (int i = 0; i < 60; ++i) {
    // Filled completely before the first call, because the replies write into these elements and a
    // growing vector would move them. 3 and 5 share no factor, so 60 calls cover the 15 pairs of
    // window and command four times each.
    answers.push_back({labels[i % 3], commands[i % 5]});
  }
  for (std::size_t i = 0; i < answers.size(); ++i) {
    Json args = Json::object();
    // The values run from 21 to 76, inside the accepted range, so none of them is corrected.
    if (answers[i].command == "set_config") args = Json{{"config", Json{{"sceneFps", 20 + static_cast<int>(i)}}}};
    // i is captured by copy: the loop has moved on by the time a reply arrives. The other captures
    // are references, so this test has to outlive the replies.
    sh->handle_call({answers[i].label}, answers[i].command, args, shell::Reply([&, i](bool ok, Json v) {
                      std::lock_guard lock(mu);
                      ++answers[i].replies;
                      answers[i].ok = ok;
                      answers[i].value = std::move(v);
                    }));
  }
  ASSERT_TRUE(sh->run_until([&] {
    std::lock_guard lock(mu);
    return std::all_of(answers.begin(), answers.end(), [](const Answer& a) { return a.replies > 0; });
  }, 20s));
  // Gives a surplus reply the chance to arrive before the counts are checked.
  sh->run_pending();
  std::lock_guard lock(mu);
  for (const auto& a : answers) {
    SCOPED_TRACE(a.label + " " + a.command);
    EXPECT_EQ(a.replies, 1);
    // An unknown command is the one call meant to fail, and it still gets its reply.
    EXPECT_EQ(a.ok, a.command != "no_such_command");
    if (a.command == "get_state") {
      EXPECT_EQ(a.value["platform"], "windows");
      // No key was set in this test, so even the main window's copy is empty.
      EXPECT_EQ(a.value["config"]["aiKey"], "");
    } else if (a.command == "set_config") {
      EXPECT_TRUE(a.value.contains("sceneFps"));
    } else if (a.command == "no_such_command") {
      EXPECT_EQ(a.value, "Command no_such_command not found");
    }
  }
}

TEST_F(CommandsTest, SettingsChangesSentTogetherApplyInTheOrderTheyArrived) {
  // Taken once, so the four records of a burst differ only in the frame rate and the last one
  // applied decides it.
  const Json record = page_config({});
  const char* senders[] = {"main", "dock", "wall-0", "main"};
  for (int burst = 0; burst < 40; ++burst) {
    SCOPED_TRACE("burst " + std::to_string(burst));
    // Each reply writes through a reference to this counter, so the burst waits for all four
    // before the counter goes out of scope.
    std::atomic<int> replies{0};
    for (int i = 0; i < 4; ++i) {
      Json c = record;
      // 30, 31, 32 and 33 in the order sent, so 33 must be what remains in the state and in the
      // file.
      c["sceneFps"] = 30 + i;
      sh->handle_call({senders[i]}, "set_config", Json{{"config", c}}, shell::Reply([&](bool, Json) { ++replies; }));
    }
    ASSERT_TRUE(sh->run_until([&] { return replies.load() == 4; }, 20s));
    ASSERT_EQ(stored().scene_fps, 33u);
    // The file is checked apart from the state: saves that overtook each other would leave an
    // older number here.
    ASSERT_EQ(Json::parse(*base::read_file(app_dir() / "config.json"))["sceneFps"], 33);
  }
}

TEST_F(CommandsTest, CommandsWaitingForTheUserHoldNoWorker) {
  // More open dialogs than the task pool has threads.
  std::mutex mu;
  std::vector<Json> picked;
  const char* waiting[] = {"pick_files", "convert_pick", "pick_files", "convert_pick", "pick_files"};
  for (const char* command : waiting) {
    // Only pick_files takes an argument; convert_pick gets an empty object.
    const Json args = std::string(command) == "pick_files" ? Json{{"folder", false}} : Json::object();
    sh->handle_call({"main"}, command, args, shell::Reply([&](bool ok, Json v) {
                      std::lock_guard lock(mu);
                      picked.push_back(ok ? v : Json("error: " + v.dump()));
                    }));
  }
  // Waits until all five dialogs are open, so the change below is sent while every one of them is
  // pending.
  ASSERT_TRUE(sh->run_until([&] { return sh->pending_dialogs().size() == 5; }));
  // Would time out if each waiting command held a thread of the pool.
  auto r = set_config({{"sceneFps", 48}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["sceneFps"], 48);

  // A null answer stands for a dialog closed without a choice; it also lets the commands finish
  // while `picked` still exists.
  for (const auto& d : sh->pending_dialogs()) ASSERT_TRUE(sh->answer_dialog(d.id, nullptr).ok());
  ASSERT_TRUE(sh->run_until([&] {
    std::lock_guard lock(mu);
    return picked.size() == 5;
  }));
  for (const auto& p : picked) EXPECT_EQ(p, Json::array()) << "cancelled: nothing picked";
}

TEST_F(CommandsTest, StopEndsAConversionUnderWayWithItsFfmpeg) {
  const auto clip = dir.path() / "long.mp4";
  // Makes a real clip of 20 seconds with ffmpeg. The noise compresses badly, which keeps the
  // conversion busy long enough to be stopped half-way.
  ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=480x360:rate=25:duration=20,"
                         "noise=alls=60:allf=t -c:v mpeg4 -q:v 10 '" + clip.string() + "' >/dev/null 2>&1")
                            .c_str()),
            0);
  ASSERT_TRUE(sh->invoke("isla", "convert_start", Json{{"paths", {clip.string()}}, {"format", "webm"}}).ok());
  ASSERT_TRUE(sh->run_until([&] {
    for (const auto& e : events_named("isla:convert"))
      if (e.payload["pct"].get<double>() > 0) return true;
    return false;
  }, 20s)) << "no progress came";
  // This run's own output: another test may convert a file of the same name at the same time.
  const std::string output = (dir.path() / "long.webm").string();
  // Checked before stopping as well; otherwise the later check could pass because no such process
  // had ever been seen.
  ASSERT_TRUE(test_support::process_mentions(output));

  const auto asked = std::chrono::steady_clock::now();
  app->stop();
  // Measured in real time and well below what a full conversion is given, so stop() may not simply
  // wait for FFmpeg to finish.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s);
  EXPECT_FALSE(test_support::process_mentions(output)) << "FFmpeg is ended with the run";
  // Drops what was sent up to the stop, then waits 300 ms of real time, so a late progress event
  // would be caught.
  sh->take_events();
  std::this_thread::sleep_for(300ms);
  sh->run_pending();
  EXPECT_TRUE(events_named("isla:convert").empty()) << "nothing is sent once the app has stopped";
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "long.webm")) << "the partial output is deleted";
}

// Builds the snapshot by hand and checks the exact text, since both the order of the keys and the
// form of the values matter.
TEST(StateSnapshot, RepliesInOrderWithNullForANonFiniteScale) {
  app::StateSnapshot s;
  // A monitor to the left of the primary position has a negative x. NaN has no form in JSON, so
  // its scale has to come out as null.
  s.monitors = {state::MonitorInfo{0, "\\\\.\\DISPLAY1", -1920, 0, 1920, 1080, std::nan(""), true}};
  s.statuses = {state::WallStatus{}};
  // The 12 bytes are {"library":[ in full: the library comes first and is a list even when empty.
  EXPECT_EQ(base::to_json(app::state_snapshot_json(s, "dock")).substr(0, 12), "{\"library\":[");
  const Json j = app::state_snapshot_json(s, "dock");
  std::vector<std::string> keys;
  for (const auto& [k, _] : j.items()) keys.push_back(k);
  // This is not alphabetical order ("library" stands before "config"), so sorting the keys would
  // break it.
  EXPECT_EQ(keys, (std::vector<std::string>{"library", "config", "monitors", "statuses", "platform"}));
  EXPECT_EQ(base::to_json(j["monitors"]),
            R"([{"index":0,"name":"\\\\.\\DISPLAY1","x":-1920,"y":0,"w":1920,"h":1080,"scale":null,"primary":true}])");
  // A default status is written with every member: not playing, reason "empty", 100 visible.
  EXPECT_EQ(base::to_json(j["statuses"]), R"([{"playing":false,"reason":"empty","visible":100}])");
}
