/*
 * Runs the quick actions, the configurable button and the Mac-only commands against the simulated
 * platform, and compares what its journal recorded with the calls expected. The usual pattern is
 * to note the journal's last sequence number, run one action, and read only the records after that
 * number, so earlier steps in a test do not count. Injected failures are dropped from that
 * reading, so a test can arm one and still assert that nothing else happened. The closing test
 * covers a plain path function and needs no simulator.
 */
#include "base/win_command_line.h"
#include "isla/quick_actions.h"
#include "isla/mac_commands.h"
#include "isla_fixture.h"

namespace {
using namespace isla_test;

class QuickActions : public IslaTest {
 protected:
  void SetUp() override {
    IslaTest::SetUp();
    start();
  }
  // Must be taken before the action under test, because asked() reports relative to it. An empty
  // journal has no last record, so it gives 0.
  std::uint64_t mark() {
    const auto j = sim_->journal();
    return j.empty() ? 0 : j.back().seq;
  }
  // What the sim was asked since `since`, leaving out the failures it was told to inject.
  std::vector<sim::JournalRecord> asked(std::uint64_t since) {
    auto j = sim_->journal(since);
    std::erase_if(j, [](const sim::JournalRecord& r) { return r.op == "injected_failure"; });
    return j;
  }
  // The command line is built here with the library's own quoting function, so a match shows only
  // that the action quotes the same way. The exact quoted text is pinned by literals elsewhere.
  Json start_of(const std::vector<std::string>& argv, bool no_window) {
    return {{"argv", argv}, {"cwd", nullptr}, {"commandLine", base::windows_command_line(argv)}, {"noWindow", no_window}};
  }
  // Key 0x5B goes down first and comes up last, so vk is pressed and released while it is held.
  // The order matters, since the records are compared as a sequence.
  Json chord(int vk) {
    return Json::array({{{"kind", "key_down"}, {"vk", 0x5B}}, {{"kind", "key_down"}, {"vk", vk}},
                        {{"kind", "key_up"}, {"vk", vk}}, {{"kind", "key_up"}, {"vk", 0x5B}}});
  }
};

TEST_F(QuickActions, EachNameDoesItsOneThingAndNothingElse) {
  const auto open = [&](const char* uri) { return Json::array({{"spawn_detached", start_of({"explorer", uri}, true)}}); };
  // The journal holds one send_input record per key event, so a chord expands to four expected
  // entries.
  const auto keys = [&](int vk) {
    Json out = Json::array();
    for (const auto& e : chord(vk)) out.push_back({"send_input", e});
    return out;
  };
  const std::pair<const char*, Json> cases[] = {
      {"cast", keys(0x4B)},
      {"quick", keys(0x41)},
      {"notifications", keys(0x4E)},
      {"wifi", open("ms-availablenetworks:")},
      {"wifi_settings", open("ms-settings:network-wifi")},
      {"bluetooth", open("ms-settings:bluetooth")},
      {"sound", open("ms-settings:sound")},
      {"display", open("ms-settings:display")},
      {"nightlight", open("ms-settings:nightlight")},
      {"battery", open("ms-settings:batterysaver")},
      {"power", open("ms-settings:powersleep")},
      {"datetime", open("ms-settings:dateandtime")},
      {"lock", Json::array({{"lock_workstation", Json::object()}})},
      {"sleep", Json::array({{"suspend", Json::object()}})},
      {"restart", Json::array({{"spawn_detached", start_of({"shutdown", "/r", "/t", "0"}, true)}})},
      {"shutdown", Json::array({{"spawn_detached", start_of({"shutdown", "/s", "/t", "0"}, true)}})},
  };
  for (const auto& [name, want] : cases) {
    const auto since = mark();
    const auto st = isla::run_quick_action(*sim_, name);
    ASSERT_TRUE(st.ok()) << name << ": " << st.error();
    // Starts as an array so that an action which records nothing compares as [] and not as null.
    // The whole list is compared, so an extra, missing or reordered call fails the case.
    Json got = Json::array();
    for (const auto& r : asked(since))
      if (r.op != "keys") got.push_back({r.op, r.args});  // the sim's record of which window took the keys
    EXPECT_EQ(got, want) << name;
  }
  // Pins the literal text once, because the expected values above come from the same function that
  // the actions may use.
  EXPECT_EQ(base::windows_command_line({"shutdown", "/r", "/t", "0"}), "shutdown /r /t 0") << "no quotes needed";
}

TEST_F(QuickActions, OnlyTheExactLowerCaseNamesAreKnown) {
  // French is set, yet the expected error stays the same Spanish text: this message does not
  // follow the interface language.
  state::set_ui_lang(state::UiLang::kFrench);
  // Near misses of real names: wrong case, a space on either side, a trailing newline. Names are
  // neither trimmed nor lower-cased before the lookup.
  for (const char* name : {"Lock", "LOCK", " lock", "lock ", "", "settings", "wifi\n"}) {
    const auto since = mark();
    const auto st = isla::run_quick_action(*sim_, name);
    ASSERT_FALSE(st.ok()) << name;
    EXPECT_EQ(st.error(), "acción desconocida") << name;
    EXPECT_TRUE(asked(since).empty()) << name;
  }
}

TEST_F(QuickActions, AChordTheSystemRefusesStillSucceedsAndFailedStartsAndLocksReportTheSystemText) {
  ASSERT_TRUE(sim_->fail_next("send_input").ok());
  auto since = mark();
  EXPECT_TRUE(isla::run_quick_action(*sim_, "cast").ok());
  // A chord normally leaves four records. None here means that no other key event was recorded
  // around the refused one, while the action still reports success.
  EXPECT_TRUE(asked(since).empty()) << "nothing reached the shell";

  ASSERT_TRUE(sim_->fail_next("lock_workstation").ok());
  auto st = isla::run_quick_action(*sim_, "lock");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "Access is denied. (0x80070005)");

  // The failure is armed under "run", although a successful start is journalled as
  // "spawn_detached".
  ASSERT_TRUE(sim_->fail_next("run").ok());
  st = isla::run_quick_action(*sim_, "restart");
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().find("cannot start shutdown"), std::string::npos) << st.error();
  ASSERT_TRUE(sim_->fail_next("run").ok());
  st = isla::run_quick_action(*sim_, "display");
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().find("cannot start explorer"), std::string::npos) << st.error();
}

TEST_F(QuickActions, TheQuickButtonOpensTheTrimmedTargetAsOneArgument) {
  struct Case {
    std::string setting;
    std::string target;
    std::string command_line;
  };
  const Case cases[] = {
      {"  C:\\Program Files\\App\\app.exe\t", "C:\\Program Files\\App\\app.exe", "explorer.exe \"C:\\Program Files\\App\\app.exe\""},
      {"https://example.com", "https://example.com", "explorer.exe https://example.com"},
      // A quote cannot end the argument and add one of its own.
      {"x\" /root,C:\\", "x\" /root,C:\\", "explorer.exe \"x\\\" /root,C:\\\\\""},
  };
  for (const auto& c : cases) {
    // The setting is read again at each press, so changing the configuration between cases is
    // enough.
    change_config([&](state::Config& cfg) { cfg.shortcut_name = c.setting; });
    const auto since = mark();
    auto r = call("isla", "notch_shortcut");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(r->is_null());
    const auto j = asked(since);
    ASSERT_EQ(j.size(), 1u) << c.setting;
    EXPECT_EQ(j[0].op, "spawn_detached");
    // The argument list carries the trimmed but unquoted target. Quoting appears only in the
    // command line checked next.
    EXPECT_EQ(j[0].args["argv"], Json::array({"explorer.exe", c.target}));
    EXPECT_EQ(j[0].args["commandLine"], c.command_line);
    EXPECT_EQ(j[0].args["noWindow"], false) << "Explorer gets no creation flags here";
  }

  state::set_ui_lang(state::UiLang::kSpanish);
  // Values that are empty once trimmed count as not set: the call fails with a hint in the
  // interface language and starts nothing.
  for (const char* blank : {"", "   ", "\t \n"}) {
    change_config([&](state::Config& cfg) { cfg.shortcut_name = blank; });
    const auto since = mark();
    auto r = call("isla", "notch_shortcut");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Elige primero qué abrirá el botón (pestaña Isla)");
    EXPECT_TRUE(asked(since).empty());
  }

  ASSERT_TRUE(sim_->fail_next("run").ok());
  change_config([&](state::Config& cfg) { cfg.shortcut_name = "notepad"; });
  EXPECT_FALSE(call("isla", "notch_shortcut").ok());
  // The plural name is a separate command, which answers an empty list even though a shortcut is
  // configured at this point.
  EXPECT_EQ(call("isla", "notch_shortcuts").value(), Json::array());
}

TEST_F(QuickActions, MacCommandsAnswerTheirFixedValuesAndRefuseTheRest) {
  auto info = call("main", "mac_info");
  ASSERT_TRUE(info.ok()) << info.error();
  // Compared as text, so the key order and the difference between 0.0 and 0 are part of what is
  // checked.
  EXPECT_EQ(base::to_json(*info),
            R"({"mac":false,"hasNotch":false,"notchW":0.0,"notchH":0.0,"music":"off","musicDetail":"",)"
            R"("inApplications":false,"fromDiskImage":false,"bundle":"","macos":"","arch":"x86_64"})");
  EXPECT_EQ(base::to_json(call("main", "mac_state").value()),
            R"({"awake":false,"dark":false,"desktopIcons":false,"hiddenFiles":false,"volume":0,"muted":false})");
  EXPECT_EQ(call("main", "mac_clip_list").value(), Json::array());
  EXPECT_TRUE(call("main", "mac_clip_clear").value().is_null());
  EXPECT_EQ(call("main", "mac_clip_list").value(), Json::array());
  EXPECT_EQ(call("main", "mac_silence_ready").value(), false);

  struct Case {
    const char* command;
    Json args;
    bool refused;  // with the refusal text; otherwise the shell's argument error
  };
  // Arguments are checked before the refusal, so a malformed call gets the argument error even
  // though the command could not have worked. A null "arg" passes like a missing one, while "40"
  // as a string does not; the index "i" must be a whole number that is not negative.
  const Case cases[] = {
      {"mac_do", {{"action", "lock"}}, true},
      {"mac_do", {{"action", "volume"}, {"arg", 40}}, true},
      {"mac_do", {{"action", "volume"}, {"arg", nullptr}}, true},
      {"mac_do", {{"action", "volume"}, {"arg", "40"}}, false},
      {"mac_do", Json::object(), false},
      {"mac_open_pref", {{"pane", "privacy"}}, true},
      {"mac_open_pref", Json::object(), false},
      {"mac_clip_copy", {{"i", 0}}, true},
      {"mac_clip_copy", {{"i", -1}}, false},
      {"mac_clip_copy", {{"i", 1.5}}, false},
      {"mac_install", Json::object(), true},
      {"mac_create_silence", Json::object(), true},
  };
  // Only the refusal text changes with the language. The argument error is expected to contain the
  // same English words in both rounds.
  for (const auto lang : {state::UiLang::kEnglish, state::UiLang::kSpanish}) {
    state::set_ui_lang(lang);
    const std::string refusal = lang == state::UiLang::kEnglish ? "Only available on Mac" : "Solo está en Mac";
    for (const auto& c : cases) {
      auto r = call("main", c.command, c.args);
      ASSERT_FALSE(r.ok()) << c.command << " " << c.args;
      if (c.refused)
        EXPECT_EQ(r.error(), refusal) << c.command << " " << c.args;
      else
        EXPECT_NE(r.error().find("invalid args"), std::string::npos) << c.command << " " << r.error();
    }
  }
}

TEST(MacBundle, OnlyAFolderEndingInAppThreeLevelsUpIsABundle) {
  // From /Applications/Quillbeam.app/Contents/MacOS/quillbeam, three steps up give MacOS, Contents
  // and then Quillbeam.app, which matches. With Contents left out the third step lands on /x, so
  // the answer is empty. The ending is case-sensitive, and a bare file name or no path at all also
  // gives an empty string.
  const std::pair<std::optional<std::filesystem::path>, std::string> cases[] = {
      {std::filesystem::path("/Applications/Quillbeam.app/Contents/MacOS/quillbeam"), "/Applications/Quillbeam.app"},
      {std::filesystem::path("/opt/quillbeam/bin/quillbeam"), ""},
      {std::filesystem::path("/x/Quillbeam.App/Contents/MacOS/quillbeam"), ""},
      {std::filesystem::path("/x/Quillbeam.app/MacOS/quillbeam"), ""},
      {std::filesystem::path("quillbeam"), ""},
      {std::nullopt, ""},
  };
  for (const auto& [exe, want] : cases) EXPECT_EQ(isla::app_bundle_folder(exe), want) << (exe ? exe->string() : "none");
}

}  // namespace
