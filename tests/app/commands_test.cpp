/*
 * Checks how a command call from a page is decoded, routed and answered, and that the registered
 * commands match a written list. The first test decodes single values straight from a JSON object.
 * The fixture then puts a dispatcher with a two-row table behind a test shell, so an invoke passes
 * through the shell's command handler to the dispatcher, which finds the row, decodes its
 * arguments and runs its function on the loop or on the task runtime. The last test runs no
 * command: it turns each row of the real table into text and compares that with the list.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "app/commands/dispatcher.h"
#include "context/permissions.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "test_support/temp_dir.h"

using namespace app::commands;
using base::Json;

// Decoding gives a result that may itself hold an optional, so the checks on optional forms look
// at two layers: the arrow reaches through the successful result and has_value asks whether an
// argument was given.
TEST(CommandArgs, EachFormAcceptsItsValuesAndNamesTheMismatch) {
  // One object serves all the checks, with a key for each shape of value. "big" is 4294967296, one
  // more than a u32 can hold, and "u" is the largest that fits.
  const Json a = Json::parse(R"({"t":"x","n":1.5,"i":3,"neg":-1,"f":1.0,"s":"1","big":4294967296,"u":4294967295,
    "b":true,"nul":null,"list":["a","b"],"badlist":["a",1],"r":[1,2,3,4],"r3":[1,2,3],"i32":-2147483648})");
  EXPECT_EQ(*decode<form::Text>("c", a, "t"), "x");
  // A missing key is reported with the real command and key names, in the prefix and again in the
  // tail.
  EXPECT_EQ(decode<form::Text>("set_config", a, "config").error(),
            "invalid args `config` for command `set_config`: command set_config missing required key config");
  EXPECT_FALSE(decode<form::TextOpt>("c", a, "nul")->has_value());
  EXPECT_FALSE(decode<form::TextOpt>("c", a, "missing")->has_value());
  // Conversion goes one way only: the integer 3 is accepted as the number 3.0, but the float 1.0
  // is refused as an index below.
  EXPECT_EQ(*decode<form::Number>("c", a, "i"), 3.0);
  EXPECT_EQ(*decode<form::Index>("c", a, "i"), 3u);
  // Four different reasons to refuse an index: 1.5 has a fraction, -1 is below zero, 1.0 is whole
  // but written as a float, and "1" is a string. A match of rfind at position 0 means the error
  // starts with the prefix; the tail differs by reason.
  for (const char* bad : {"n", "neg", "f", "s"}) {
    auto r = decode<form::Index>("set_wallpaper", a, bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error().rfind(std::string("invalid args `") + bad + "` for command `set_wallpaper`: ", 0), 0u) << r.error();
  }
  EXPECT_EQ(*decode<form::U32>("c", a, "u"), 4294967295u);
  EXPECT_FALSE(decode<form::U32>("isla_peek", a, "big").ok());
  EXPECT_EQ(*decode<form::I32>("c", a, "i32"), -2147483648);
  EXPECT_FALSE(decode<form::Flag>("c", a, "t").ok());
  EXPECT_FALSE(decode<form::FlagOpt>("c", a, "missing")->has_value());
  EXPECT_EQ(*decode<form::TextList>("c", a, "list"), (std::vector<std::string>{"a", "b"}));
  // One element of the wrong type refuses the whole list; the good "a" before it is not returned.
  EXPECT_FALSE(decode<form::TextList>("c", a, "badlist").ok());
  EXPECT_EQ(*decode<form::Rect>("c", a, "r"), (HitRect{1, 2, 3, 4}));
  EXPECT_FALSE(decode<form::Rect>("control_hit", a, "r3").ok());
  EXPECT_FALSE(decode<form::RectOpt>("c", a, "nul")->has_value());
  // Unlike the other optional forms used here, an absent JSON argument comes back as a null Json,
  // not as an empty optional.
  EXPECT_TRUE(decode<form::JsonOpt>("c", a, "missing")->is_null());
}

namespace {

// A table of two commands, one on the loop and one as a task.
const std::vector<Row>& test_table() {
  // Static, so the reference handed to each fixture's dispatcher stays valid for the whole run. In
  // a row the forms, the keys and the function's parameters after the context pair up by position:
  // Index with "monitor" and m, Text with "id" and id.
  static const std::vector<Row> t = {
      row<form::Index, form::Text>("set_wallpaper", Run::kTask, {"monitor", "id"},
                                   [](Context& c, std::uint64_t m, std::string id) -> base::Result<Json> {
                                     // Gives the tests a failure that comes from the command
                                     // itself, after its arguments have decoded.
                                     if (id == "gone") return base::err("That wallpaper no longer exists");
                                     // Echoes the arguments together with the calling window's
                                     // label and the thread's name, so a test can see from the
                                     // reply who called and where the function ran.
                                     return Json{{"monitor", m}, {"id", id}, {"label", c.label},
                                                 {"thread", base::current_thread_name()}};
                                   }),
      row<form::FlagOpt>("sys_stats", Run::kLoop, {"procs"},
                         [](Context&, std::optional<bool> procs) { return Json(procs.has_value()); }),
  };
  return t;
}

// Members are destroyed in reverse order, so the dispatcher and the task runtime go before the
// shell and the platform that commands are given, and the temporary directory outlives the
// platform created on its path. Keep that order when adding members.
struct DispatchFixture : ::testing::Test {
  void SetUp() override {
    sim = sim::SimPlatform::create({dir.path(), std::nullopt}).value();
    shell::ShellSetup setup;
    setup.identifier = "com.corvantix.tovask";
    setup.permissions = std::make_shared<context::PagePermissionTable>(*context::build_page_permission_table());
    sh = std::make_unique<shell::test::TestShell>(std::move(setup), *sim);
    // Runs for each invoke and builds a fresh context from the fixture's objects. The handler
    // captures the fixture, so it must not be called after the fixture is gone.
    sh->set_command_handler([this](shell::Invocation& call, shell::Reply& reply) {
      return dispatcher.dispatch(Context{*sh, *sim, *runtime, ""}, call, reply);
    });
  }
  test_support::TempDir dir;
  std::unique_ptr<sim::SimPlatform> sim;
  std::unique_ptr<shell::test::TestShell> sh;
  std::unique_ptr<shell::TaskRuntime> runtime = shell::TaskRuntime::create({2, 2}).value();
  Dispatcher dispatcher{test_table()};
};

}  // namespace

TEST_F(DispatchFixture, NamesMatchExactlyAndRepliesFollowTheRunColumn) {
  // Near misses of the two real names: different case, a trailing space, a cut-off name, and one
  // longer than either. None may be trimmed, folded or completed, and the error repeats the name
  // exactly as it was sent.
  for (const char* unknown : {"Set_wallpaper", "set_wallpaper ", "set_wall", "sys", "", "a_very_long_command_name_x"})
    EXPECT_EQ(sh->invoke("main", unknown).error(), std::string("Command ") + unknown + " not found");

  // The row does not declare "extra"; an undeclared key is ignored rather than refused.
  auto r = sh->invoke("wall-1", "set_wallpaper", Json{{"monitor", 1}, {"id", "aurora"}, {"extra", 5}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["label"], "wall-1");
  EXPECT_EQ((*r)["thread"], "task") << "task commands run on the runtime";
  // An error from the command reaches the page as it is, without the "invalid args" prefix that
  // decoding errors carry.
  EXPECT_EQ(sh->invoke("main", "set_wallpaper", Json{{"monitor", 0}, {"id", "gone"}}).error(),
            "That wallpaper no longer exists");
  // The fraction fails while decoding, so the command's function never runs and the error names
  // the offending key.
  auto bad = sh->invoke("main", "set_wallpaper", Json{{"monitor", 1.5}, {"id", "a"}});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().rfind("invalid args `monitor` for command `set_wallpaper`: ", 0), 0u) << bad.error();
  // The reply tells whether the argument was given, not its value: {"procs": false} would also
  // answer true.
  EXPECT_EQ(*sh->invoke("main", "sys_stats", Json::object()), false);
  EXPECT_EQ(*sh->invoke("main", "sys_stats", Json{{"procs", true}}), true);
}

// The command list every page relies on: name, run, and "key:form" arguments in decoding order,
// by the subsystems that do their work. Every row of the list must be registered, once, as listed.
TEST(CommandTable, RegisteredRowsMatchTheCommandList) {
  struct Subsystem {
    const char* name;
    std::vector<std::string> rows;
  };
  // Each entry must equal the text built from its row, so a changed run, key, form or argument
  // order has to be changed here too. A new command needs an entry here and a new total in both
  // count checks below.
  const Subsystem subsystems[] = {
      {"start-up, settings, context, wallpapers",
       {
        "app_quit loop", "get_state loop", "get_lang loop", "set_lang loop lang:text", "set_config task config:JSON",
        "update_check task", "update_install task", "update_last loop", "update_show loop",
        "set_wallpaper task monitor:index id:text", "clear_wallpaper task monitor:index",
        "pick_files task folder:flag", "import_paths task paths:text list", "native_thumb task id:text",
        "save_thumb loop id:text data:text", "optimize_videos loop", "remove_item task id:text",
        "rename_item loop id:text name:text", "toggle_favorite loop id:text", "toggle_pause loop", "rotate_now loop",
        "wall_ready loop label:text", "wall_video_failed loop id:text", "convert_options loop paths:text list",
        "convert_start loop paths:text list format:text", "convert_cancel loop", "convert_pick task",
        "reveal_file loop path:text", "install_ffmpeg loop",
       }},
      {"island window, alerts, holds and threads",
       {
        "isla_info loop", "isla_power loop", "isla_resize loop w:number h:number",
        "isla_peek loop ms:u32 important:flag", "isla_alert loop icon:text title:text text:text",
        "isla_convert_files loop paths:text list",
       }},
      {"media, notifications and quick actions",
       {
        "media_now loop", "media_control task action:text",
        "open_music task app:text", "notchx_weather loop", "notch_shortcut loop", "notch_shortcuts loop",
        "notch_test_device loop", "notif_status loop", "notif_detail loop", "mac_info loop", "mac_state loop",
        "mac_install loop", "mac_create_silence loop", "mac_clip_copy loop i:index", "mac_clip_list loop",
        "mac_clip_clear loop", "mac_do loop action:text arg:number?", "mac_open_pref loop pane:text",
        "mac_silence_ready loop",
       }},
      {"dock and taskbar",
       {
        "dock_state loop", "dock_click loop key:text", "dock_menu loop key:text action:text",
        "dock_reorder loop keys:text list", "dock_drop loop paths:text list target:text?",
        "dock_hit loop x:number y:number w:number h:number", "dock_icon task key:text mac:flag", "dock_apps task",
        "desktop_icons task on:flag", "taskbar_set task mode:text", "taskbar_color task color:text",
        "taskbar_settings loop", "toggle_win_taskbar loop",
       }},
      {"menu bar and control centre",
       {
        "menubar_app loop", "menubar_apps loop", "menubar_do loop action:text",
        "menubar_hit loop bar:rect drop:rect?", "menubar_kill loop pids:u32 list", "control_state task brightness:flag",
        "control_set task what:text value:number", "control_action loop name:text", "control_focus loop on:flag",
        "control_hit loop pill:rect panel:rect?", "control_wifi_list task scan:flag",
        "control_wifi_connect task ssid:text profile:text password:text auth:i32 secure:flag",
        "control_wifi_disconnect task", "control_bt_list task", "control_audio_list task",
        "control_audio_default task id:text", "control_battery task",
       }},
      {"launcher, start panel, widgets",
       {
        "spot_apps task", "spot_files task q:text", "spot_open loop key:text", "spot_hide loop", "spot_toggle loop",
        "spot_hotkey loop", "ai_ask task q:text", "ai_key_page loop preset:text", "start_open loop key:text",
        "start_hide loop", "start_toggle loop", "start_do loop action:text", "sys_stats loop procs:flag?",
        "battery_state loop", "claude_usage task", "widget_fetch task url:text auth:text? header:text?",
        "widgets_hit loop items:JSON", "widgets_edit task", "widgets_save loop layout:JSON? grid:flag?",
       }},
  };
  // Keyed by the text before the first space, so "wall_ready loop label:text" is filed under
  // "wall_ready". Later spaces don't matter, which lets a form such as "text list" contain one.
  std::map<std::string, std::string> wanted;  // name -> entry
  for (const auto& sub : subsystems)
    for (const auto& e : sub.rows) wanted[e.substr(0, e.find(' '))] = e;
  // A name listed twice would overwrite its first entry and leave the map one short, so this count
  // also guards the list against duplicates.
  ASSERT_EQ(wanted.size(), 103u);
  // Builds the same text from a registered row; set_wallpaper, for example, becomes "set_wallpaper
  // task monitor:index id:text".
  auto describe = [](const Row& r) {
    std::string s = std::string(r.name) + (r.run == Run::kLoop ? " loop" : " task");
    for (const auto& a : r.args) s += " " + std::string(a.key) + ":" + std::string(a.form);
    return s;
  };
  std::map<std::string, int> seen;
  for (const auto& r : command_table()) {
    ++seen[std::string(r.name)];
    auto it = wanted.find(std::string(r.name));
    // Has to stop the test, because the next line reads through the iterator and an unlisted name
    // leaves it at the end.
    ASSERT_NE(it, wanted.end()) << "not in the command list: " << r.name;
    EXPECT_EQ(describe(r), it->second);
  }
  // Catches what the loop above cannot: a listed command without a row. Looking up such a name in
  // the map creates a count of 0, which fails against 1 and is reported as missing.
  for (const auto& [name, entry] : wanted) EXPECT_EQ(seen[name], 1) << name << (seen[name] ? " registered twice" : " is missing");
  EXPECT_EQ(command_table().size(), 103u);
}
