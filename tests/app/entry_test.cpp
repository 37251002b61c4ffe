/*
 * Drives app::process_entry from argument list to exit code on a simulated platform. The fixture's
 * run() replaces the crash hooks, the context build and the shell build, and its shell asks to
 * exit once set-up is over, so a whole program run fits in one call. Tests look inside through
 * after_setup while the shell is alive, and through shells_built to see whether a mode got as far
 * as building one. make_sim() must come before run(), which dereferences the platform.
 */
#include "app/entry.h"

#include <gtest/gtest.h>

#include "app/crash_log.h"
#include "app_resources.h"
#include "base/file.h"
#include "base/thread.h"
#include "context/context_config.h"
#include "dock/taskbar_hide.h"
#include "notifmirror/banners.h"
#include "platform/app_data.h"
#include "platform/sim/sim_platform.h"
#include "shell/context_setup.h"
#include "shell/test/test_shell.h"
#include "test_support/capture_cerr.h"
#include "test_support/peak_memory.h"
#include "test_support/temp_dir.h"
#include "ui_page_table.h"

namespace fs = std::filesystem;

namespace {

// record_crash is handed over as a plain function with no state of its own, so the texts it
// receives collect in this global; TearDown empties it for the next test.
std::vector<std::string> g_crashes;
void record_crash(std::string_view d) { g_crashes.emplace_back(d); }

// Holds the simulated platform and the switches that shape a run. A test sets the switches first,
// then calls run(), possibly more than once on the same platform.
class EntryTest : public ::testing::Test {
 protected:
  // Builds the platform over the temporary folder. With with_icon false the executable has no icon
  // group, which makes set-up fail later on.
  void make_sim(bool with_icon = true) {
    sim::SimOptions o{dir.path(), std::nullopt};
    if (with_icon) {
      const auto icon = app_icon_group();
      o.icon_groups[kAppIconGroupId].assign(icon.begin(), icon.end());
    }
    auto made = sim::SimPlatform::create(std::move(o));
    ASSERT_TRUE(made.ok()) << made.error();
    sim = std::move(*made);
  }

  // Runs the entry with a test shell that asks to exit as soon as set-up is done.
  int run(std::vector<std::string> args) {
    app::EntryDeps deps{*sim};
    deps.install_crash_hooks = crash_hooks;
    // An empty function leaves the EntryDeps default in place, so tests that do not set one
    // exercise the real restore.
    if (restore_taskbar) deps.restore_taskbar = restore_taskbar;
    deps.build_context = [this] {
      // Thrown from inside the context build, to show that process_entry turns an exception there
      // into an exit code.
      if (context_fails) throw std::runtime_error("the package version does not parse");
      return context::context_thread_main(ui_page_table(), sim->gdi());
    };
    deps.build_shell = [this](context::AppContext ctx, app::ShellHooks hooks)
        -> base::Result<std::unique_ptr<shell::Shell>> {
      ++shells_built;
      plugins = hooks.plugins;
      auto s = std::make_unique<shell::test::TestShell>(shell::setup_from_context(std::move(ctx), hooks.plugins), *sim);
      // The unique_ptr is moved out when this function returns, but the shell itself stays where
      // it is, so the hook can keep a plain pointer to it.
      auto* raw = s.get();
      s->set_setup_hook([this, raw, setup = std::move(hooks.setup)] {
        auto st = setup();
        // Skipped when set-up failed, so the looks that tests take always see a shell that was set
        // up. The exit request below is made in either case, and the set-up result is passed on
        // unchanged.
        if (st && after_setup) after_setup(*raw);
        raw->request_exit(0);
        return st;
      });
      s->set_window_event_hook(std::move(hooks.window_event));
      s->set_command_handler(std::move(hooks.command));
      return std::unique_ptr<shell::Shell>(std::move(s));
    };
    // The program's own name takes the first place, so tests pass switches alone.
    args.insert(args.begin(), "quillbeam.exe");
    const int code = app::process_entry(args, deps);
    // process_entry left a hook installed through deps; clearing it keeps later crashes out of
    // this test's list.
    base::set_crash_hook(nullptr);
    return code;
  }

  void TearDown() override {
    g_crashes.clear();
    app::set_error_log_folder(std::nullopt);
  }

  // Declared before sim, so it is destroyed after it and the platform never outlives its folder.
  test_support::TempDir dir;
  std::unique_ptr<sim::SimPlatform> sim;
  // Looks at the running shell once set-up is done (the shell ends with the entry).
  std::function<void(shell::Shell&)> after_setup;
  // By default the folder is ignored and crash texts go to g_crashes; a test that wants the real
  // log file replaces this.
  std::function<void(const std::optional<fs::path>&)> crash_hooks = [](const auto&) {
    base::set_crash_hook(&record_crash);
  };
  std::function<void(platform::Platform&, const fs::path&)> restore_taskbar;
  // Counts calls to build_shell. Zero after a run proves that the run ended before any shell was
  // made.
  int shells_built = 0;
  bool context_fails = false;
  std::vector<std::string> plugins;
};

}  // namespace

// The switch with no word, or with exactly "on", turns icons on; any other word, "ON" included,
// turns them off. When the switch appears twice the first one decides, so "off" followed by "on"
// stays off. An argument such as "--mac-icons-public=on" is not taken apart and leaves a normal
// run.
TEST(EntryArgs, SwitchesAreWholeArgumentsAndTheMaintenanceRunWins) {
  using K = app::Mode::Kind;
  struct Case {
    std::vector<std::string> args;
    K kind;
    bool on;
  } cases[] = {
      {{"q.exe"}, K::kRun, true},
      {{"q.exe", "--tray"}, K::kRun, true},
      {{"q.exe", "--restore-taskbar"}, K::kRestoreTaskbar, true},
      {{"q.exe", "--mac-icons-public", "off", "--restore-taskbar"}, K::kRestoreTaskbar, true},
      {{"q.exe", "--mac-icons-public"}, K::kIconRun, true},
      {{"q.exe", "--mac-icons-public", "on"}, K::kIconRun, true},
      {{"q.exe", "--mac-icons-public", "ON"}, K::kIconRun, false},
      {{"q.exe", "--mac-icons-public", "off"}, K::kIconRun, false},
      {{"q.exe", "--mac-icons-public", "x"}, K::kIconRun, false},
      {{"q.exe", "--mac-icons-public", "off", "--mac-icons-public", "on"}, K::kIconRun, false},
      {{"q.exe", "--mac-icons-public=on"}, K::kRun, true},
      {{"q.exe", "--Restore-Taskbar"}, K::kRun, true},
  };
  for (const auto& c : cases) {
    const auto m = app::parse_mode(c.args);
    EXPECT_EQ(m.kind, c.kind) << testing::PrintToString(c.args);
    // The on column has a meaning for icon runs alone; in the other rows it is filler.
    if (c.kind == K::kIconRun) {
      EXPECT_EQ(m.icons_on, c.on) << testing::PrintToString(c.args);
    }
  }
}

TEST_F(EntryTest, ARunBuildsTheContextThenTheShell) {
  make_sim();
  // Proves that the checks inside after_setup ran at all; without it a hook that is never called
  // would pass.
  bool looked = false;
  after_setup = [&](shell::Shell& s) {
    looked = true;
    ASSERT_TRUE(s.has_window("main"));
    EXPECT_TRUE(*s.is_visible("main"));
    // The edges are left, top, right, bottom: 1560 - 360 = 1200 wide and 930 - 150 = 780 high,
    // centred on (960, 540).
    EXPECT_EQ(*s.outer_rect("main"), (platform::Rect{360, 150, 1560, 930}));
    EXPECT_TRUE(s.default_window_icon().has_value());
  };
  EXPECT_EQ(run({}), 0);
  EXPECT_TRUE(looked);
  EXPECT_EQ(plugins, (std::vector<std::string>{"dialog", "updater"}));
  EXPECT_TRUE(g_crashes.empty());
}

TEST_F(EntryTest, TrayStartHidesTheMainWindow) {
  make_sim();
  // Stays empty if the hook never runs, and an empty optional does not equal false, so the last
  // check would fail.
  std::optional<bool> visible;
  after_setup = [&](shell::Shell& s) { visible = *s.is_visible("main"); };
  EXPECT_EQ(run({"--tray"}), 0);
  EXPECT_EQ(visible, false);
}

TEST_F(EntryTest, AFailedContextBuildOrSetUpEndsWith101) {
  make_sim();
  context_fails = true;
  EXPECT_EQ(run({}), 101);
  // The context comes first, so its failure must end the run before the shell is built.
  EXPECT_EQ(shells_built, 0);
  ASSERT_EQ(g_crashes.size(), 1u);
  EXPECT_NE(g_crashes[0].find("version does not parse"), std::string::npos);

  // Without the executable's icon there is no tray, so set-up fails.
  g_crashes.clear();
  context_fails = false;
  // The old platform goes before the new one is made on the same folder; otherwise both would
  // exist at once, since make_sim assigns only after creating.
  sim.reset();
  make_sim(/*with_icon=*/false);
  EXPECT_EQ(run({}), 101);
  ASSERT_EQ(g_crashes.size(), 1u);
  EXPECT_EQ(g_crashes[0], "sin icono");
}

TEST_F(EntryTest, ASecondCopyShowsTheFirstOnesMainWindowAndEnds) {
  make_sim();
  // The test itself holds the mutex and so plays the first copy. The handle is kept until the end,
  // so the guard finds it taken during run().
  auto first = sim->sync().create_mutex(app::kInstanceMutex);
  ASSERT_TRUE(first.handle);
  // Stands for the first copy's main window. The visible style is not passed, so the check after
  // the run shows that the second copy brought it up.
  platform::CreateWindowParams p{"Quillbeam.WebView", "Dravo OS Quillbeam", platform::ws::kPopup, 0, {0, 0, 10, 10}};
  const auto h = sim->windows().create_window(p);
  // Windows lets a copy the user just started take the foreground; across two real processes
  // the sim does the same (the page tests run that case).
  sim->set_foreground_rule(sim::ForegroundRule::kAllow);
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(shells_built, 0);
  EXPECT_TRUE(sim->windows().is_window_visible(h));
  EXPECT_EQ(sim->windows().get_foreground_window(), h);
}

TEST_F(EntryTest, MaintenanceAndIconRunsComeBeforeTheGuard) {
  make_sim();
  auto first = sim->sync().create_mutex(app::kInstanceMutex);
  EXPECT_EQ(run({"--restore-taskbar"}), 0);
  // With both switches the maintenance run wins; its 0 differs from the -1 that the icon run gives
  // below.
  EXPECT_EQ(run({"--restore-taskbar", "--mac-icons-public"}), 0);
  // Not elevated, the public store cannot be closed to other users: the run changes nothing and
  // ends at once.
  EXPECT_EQ(run({"--mac-icons-public", "on"}), -1);
  EXPECT_EQ(shells_built, 0);
}

TEST_F(EntryTest, TheElevatedIconRunEndsWithItsCountOrMinusOne) {
  make_sim();
  auto first = sim->sync().create_mutex(app::kInstanceMutex);
  // The platform calls this in place of starting an elevated process, and its return value becomes
  // the exit code that run_elevated reports.
  sim->set_elevated_entry([this](const std::vector<std::string>& argv, platform::Platform& elevated) {
    app::EntryDeps deps{elevated};
    // The icon run must end without a shell. Should it ask for one, the count rises and the error
    // stops it.
    deps.build_shell = [this](context::AppContext, app::ShellHooks) -> base::Result<std::unique_ptr<shell::Shell>> {
      ++shells_built;
      return base::err(std::string("no shell in the icon run"));
    };
    return app::process_entry(argv, deps);
  });
  auto& processes = sim->processes();
  const fs::path exe = *processes.image_path(processes.current_pid());
  const fs::path public_desktop = *sim->files().known_folder(platform::KnownFolder::kPublicDesktop);
  auto elevated_run = [&](const std::string& parameters) { return processes.run_elevated(exe, parameters).value(); };
  // The public desktop's one shortcut, restyled and restored; a word other than "on" means off.
  EXPECT_EQ(elevated_run("--mac-icons-public"), 1);
  // The exit code counts shortcuts changed by this run: the first run restyled one, so "on" again
  // finds nothing to do and gives 0. "ON" then counts as off and restores it, giving 1, after
  // which "off" gives 0.
  EXPECT_EQ(elevated_run("--mac-icons-public on"), 0);
  EXPECT_EQ(elevated_run("--mac-icons-public ON"), 1);
  EXPECT_EQ(elevated_run("--mac-icons-public off"), 0);
  // No public desktop: -1.
  fs::rename(public_desktop, public_desktop.parent_path() / "Desktop.moved");
  EXPECT_EQ(elevated_run("--mac-icons-public on"), -1);
  // Put back so that the next -1 can come only from where the program lies.
  fs::rename(public_desktop.parent_path() / "Desktop.moved", public_desktop);
  // A program that ordinary users could replace does not run as administrator: -1.
  const fs::path user_programs = dir.path() / "Users" / "alex" / "AppData" / "Local" / "Programs";
  fs::create_directories(user_programs);
  sim->set_own_image(user_programs / "quillbeam.exe");
  EXPECT_EQ(processes.run_elevated(user_programs / "quillbeam.exe", "--mac-icons-public on").value(), -1);
  EXPECT_EQ(shells_built, 0);
}

TEST_F(EntryTest, TheCrashLogAndTheMaintenanceRunUseTheFolderTheAppWritesOnTheSim) {
  make_sim();
  // Uses the real log writer with the folder that process_entry chose, so the test can compare
  // that choice with the shell's own folder.
  crash_hooks = [](const std::optional<fs::path>& folder) {
    app::set_error_log_folder(folder);
    base::set_crash_hook(&app::log_panic);
  };
  fs::path app_dir;
  after_setup = [&](shell::Shell& s) {
    app_dir = *s.app_data_dir();
    auto t = base::Thread::start("worker", [](std::stop_token) { throw std::runtime_error("boom"); });
    ASSERT_TRUE(t.ok());
    // Waits for the worker, so its record is written while the shell is still running.
    EXPECT_FALSE(t->join());
  };
  EXPECT_EQ(run({}), 0);
  ASSERT_FALSE(app_dir.empty());
  auto log = base::read_file(app::error_log_path(app_dir));
  ASSERT_TRUE(log.ok()) << log.error();
  EXPECT_NE(log->find("thread 'worker' failed: "), std::string::npos) << *log;

  // What hiding the taskbar leaves behind when the run is killed before its clean-up.
  ASSERT_TRUE(base::write_file_atomic(app_dir / "taskbar_hidden_backup.json", R"({"state":2})").ok());
  std::vector<fs::path> restored;
  // Stands in for the real restore and notes a folder only when the backup is in it. The final
  // comparison then demands one call, with exactly the folder the shell used.
  restore_taskbar = [&](platform::Platform&, const fs::path& folder) {
    if (fs::exists(folder / "taskbar_hidden_backup.json")) restored.push_back(folder);
  };
  EXPECT_EQ(run({"--restore-taskbar"}), 0);
  EXPECT_EQ(restored, std::vector<fs::path>{app_dir});
}

TEST_F(EntryTest, TheMaintenanceRunShowsTheTaskbarARunLeftHidden) {
  make_sim();
  auto folder = platform::app_data_folder(sim->files(), context::kIdentifier);
  ASSERT_TRUE(folder.ok()) << folder.error();
  fs::create_directories(*folder);
  // A run that hid the taskbar and was killed before its clean-up.
  ASSERT_TRUE(dock::set_taskbar_hidden(*sim, *folder, true));
  const auto bars = dock::find_taskbar_windows(sim->windows());
  ASSERT_FALSE(bars.empty());
  // Checks the starting state, since a taskbar that was visible all along would make the later
  // checks pass for nothing.
  ASSERT_FALSE(sim->windows().is_window_visible(bars[0]));

  EXPECT_EQ(run({"--restore-taskbar"}), 0);
  EXPECT_EQ(shells_built, 0);
  for (auto h : bars) EXPECT_TRUE(sim->windows().is_window_visible(h));
  EXPECT_EQ(sim->shell_items().app_bar_message(platform::abm::kGetState, 0, 0), 2u) << "auto-hide off again";
  EXPECT_FALSE(dock::taskbar_hidden_backup_exists(*folder));
}

namespace {

// Banners a mirror silenced and left on record when its run ended without clean-up.
class BannerEntryTest : public EntryTest {
 protected:
  // The banners are silenced by the module's own code, so the backup on disk has the form that the
  // entry must read. Both asserts confirm the starting point before a test runs.
  void SetUp() override {
    make_sim();
    notifmirror::silence_notif_banners(*sim);
    ASSERT_EQ(edge_banner(), 0u);
    ASSERT_TRUE(notifmirror::banner_backup_exists(sim->files()));
  }
  std::uint32_t edge_banner() {
    auto v = sim->registry().get_value(platform::Hive::kCurrentUser,
                                       std::string(notifmirror::kNotifSettingsKey) + "\\MSEdge", "ShowBanner");
    // 99 means the value is absent, which keeps that case apart from 0 for silenced and 1 for
    // shown.
    return v ? std::get<std::uint32_t>(v->data) : 99;
  }
};

TEST_F(BannerEntryTest, TheMaintenanceRunPutsTheBannersBack) {
  EXPECT_EQ(run({"--restore-taskbar"}), 0);
  EXPECT_EQ(edge_banner(), 1u);
  EXPECT_FALSE(notifmirror::banner_backup_exists(sim->files()));
  EXPECT_EQ(shells_built, 0);
}

TEST_F(BannerEntryTest, ARunPutsTheBannersBackAtStartUp) {
  // Starts at the silenced value, so a hook that never runs fails the final check.
  std::uint32_t at_set_up = 0;
  after_setup = [&](shell::Shell&) { at_set_up = edge_banner(); };
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(at_set_up, 1u);
}

}  // namespace

namespace {

// What one who can write the application-data folder leaves there: a backup hundreds of times
// larger than any the program writes, a real first line and then holes that take no disk. A
// start, and the maintenance run, keep it aside unread and say so, and put nothing back from it.
TEST_F(EntryTest, BackupsFarPastTheirBoundAreKeptAsideUnread) {
  make_sim();
  auto folder = platform::app_data_folder(sim->files(), context::kIdentifier);
  ASSERT_TRUE(folder.ok()) << folder.error();
  fs::create_directories(*folder);
  const std::string edge = std::string(notifmirror::kNotifSettingsKey) + "\\MSEdge";
  const auto edge_banner = [&] {
    auto v = sim->registry().get_value(platform::Hive::kCurrentUser, edge, "ShowBanner");
    return v ? std::get<std::uint32_t>(v->data) : 99;
  };
  const auto taskbar_state = [&] { return sim->shell_items().app_bar_message(platform::abm::kGetState, 0, 0); };
  const auto state_before = taskbar_state();
  struct Case {
    const char* run;
    std::vector<std::string> args;
    const char* file;
    std::string first;  // what the backup would put back: Edge's banners, or auto-hide off
    // Shifting by 20 gives mebibytes: 313 << 20 is 328,204,288 bytes and 300 << 20 is 314,572,800.
    std::uintmax_t size;
  } cases[] = {
      {"a start", {}, "notif_banner_backup.txt", "MSEdge\t1\n", std::uintmax_t{313} << 20},
      {"the maintenance run", {"--restore-taskbar"}, "notif_banner_backup.txt", "MSEdge\t1\n", std::uintmax_t{313} << 20},
      {"the maintenance run", {"--restore-taskbar"}, "taskbar_hidden_backup.json", "{\"state\":0}",
       std::uintmax_t{300} << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.run) + ", " + c.file);
    // Set to silenced for each case, so a restore from the "MSEdge\t1" line would show up as 1 in
    // the check below.
    ASSERT_TRUE(sim->registry().set_value(platform::Hive::kCurrentUser, edge, "ShowBanner", platform::RegValue::dword(0)).ok());
    const fs::path backup = *folder / c.file, kept = backup.string() + ".bad";
    ASSERT_TRUE(base::write_file_atomic(backup, c.first).ok());
    // Grows the file past its real first line without writing data, so the size is large while the
    // content stays tiny.
    fs::resize_file(backup, c.size);
    ASSERT_TRUE(test_support::reset_peak_resident());
    // The baseline is taken after the peak is reset, so the difference measures what this run
    // alone added.
    const auto resident = test_support::resident_bytes();
    std::string log;
    {
      // The inner scope ends the capture before the checks, so their output is not swallowed.
      test_support::CaptureCerr cerr;
      EXPECT_EQ(run(c.args), 0);
      log = cerr.text();
    }
    // Loading the file would add at least its full size; the limit is a quarter, about 78 MiB for
    // the 313 MiB file, which leaves room for the run's ordinary memory.
    EXPECT_LT(test_support::peak_resident_bytes() - resident, c.size / 4) << "the backup was read";
    EXPECT_FALSE(fs::exists(backup));
    ASSERT_TRUE(fs::exists(kept)) << "kept aside";
    EXPECT_EQ(fs::file_size(kept), c.size);
    EXPECT_NE(log.find(std::string(c.file) + " is larger than"), std::string::npos) << log;
    EXPECT_EQ(edge_banner(), 0u);
    EXPECT_EQ(taskbar_state(), state_before);
    // The first two cases share a file name, so a leftover copy would let the second pass its
    // "kept aside" check without doing anything.
    fs::remove(kept);
  }
}

}  // namespace

