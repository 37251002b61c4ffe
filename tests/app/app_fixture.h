// A whole running instance on the test shell and a fresh sim: the main window declared with the
// product's title, an icon for the tray, a manual clock, wallpaper calls that record what they
// are asked, and an end-of-process step that only records its code.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/file.h"
#include "isla/isla_state.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "state/app_state.h"
#include "state/lang.h"
#include "test_support/app_shell_setup.h"
#include "test_support/capture_cerr.h"
#include "test_support/temp_dir.h"

namespace app_test {

using test_support::app_shell_setup;

using base::Json;

using test_support::CaptureCerr;

// What the wallpaper calls were asked, in order.
struct WallLog {
  std::mutex mu;
  std::vector<std::string> calls;
  void add(std::string s) {
    std::lock_guard lock(mu);
    calls.push_back(std::move(s));
  }
  std::vector<std::string> get() {
    std::lock_guard lock(mu);
    return calls;
  }
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state::set_ui_lang(state::UiLang::kEnglish);
    auto made = sim::SimPlatform::create({dir.path(), std::nullopt});
    ASSERT_TRUE(made.ok()) << made.error();
    sim = std::move(*made);
    options.clock = &clock;
    options.end_process = [this](int code) {
      ended_with.store(code);
      ++ends;
    };
    // Nothing listens here: a check fails fast instead of reaching the network.
    options.updater.endpoint = "https://updates.corvantix.example/update/latest.json";
    options.net.connect_to = {"updates.corvantix.example:443:127.0.0.1:1"};
    options.updater.public_key = test_public_key();
    auto& w = options.wall;
    w.wallpaper_for_monitor = [this](const state::AppStateData& d, std::uint64_t i) -> std::optional<state::Item> {
      wall.add("lookup:" + std::to_string(i) + (sh && state::find_app_state(*sh) ? ":registered" : ":private"));
      auto it = d.config.assignments.find(std::to_string(i));
      if (it == d.config.assignments.end()) return std::nullopt;
      for (const auto& item : d.library)
        if (item.id == it->second) return item;
      return std::nullopt;
    };
    w.attach_wall_window = [this](std::uint64_t i) {
      wall.add("attach:" + std::to_string(i));
      return attach_fails ? base::Status(base::err("Display not found")) : base::Status{};
    };
    w.init_autostart = [this](bool on) { wall.add(std::string("init_autostart:") + (on ? "on" : "off")); };
    w.set_autostart = [this](bool on) -> base::Status {
      wall.add(std::string("set_autostart:") + (on ? "on" : "off"));
      if (autostart_fails) return base::err("Couldn't turn on start with Windows");
      return {};
    };
    w.register_restart = [this] { wall.add("register_restart"); };
    w.toggle_pause_all = [this] {
      wall.add("toggle_pause_all");
      return true;
    };
    w.refresh_static_wallpaper = [this] {
      wall.add("refresh_static_wallpaper");
      ++cleanups;
      if (cleanup_gate) cleanup_gate();
    };
    w.compute_wall_statuses = [this] {
      wall.add("compute_wall_statuses");
      return std::vector<state::WallStatus>{};
    };
    w.publish_wall_statuses = [this](const std::vector<state::WallStatus>&) { wall.add("publish_wall_statuses"); };
    w.monitor_tick = [this] { wall.add("monitor_tick"); };
  }

  // A key that signs nothing here; the updater tests bring their own.
  static std::string test_public_key() {
    return "untrusted comment: minisign public key 0000000000000000\n"
           "RWQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n";
  }

  // Builds the app and the shell; `start` also creates the main window and runs set-up.
  void make(std::vector<std::string> args = {}, bool with_icon = true) {
    const bool tray = std::find(args.begin(), args.end(), "--tray") != args.end();
    platform::Platform& seen = app_platform ? *app_platform : *sim;
    app = std::make_unique<app::App>(seen, tray, options);
    sh = std::make_unique<shell::test::TestShell>(app_shell_setup(with_icon), seen);
    app->attach(*sh);
    sh->set_setup_hook([this] { return app->setup_app(); });
    sh->set_window_event_hook([this](const std::string& l, shell::WindowEvent& e) { app->on_window_event(l, e); });
    sh->set_command_handler([this](shell::Invocation& c, shell::Reply& r) { return app->dispatch_command(c, r); });
  }
  base::Status start(std::vector<std::string> args = {}) {
    make(std::move(args));
    return sh->start();
  }

  void TearDown() override {
    if (app) app->stop();
    app.reset();
    sh.reset();
    state::set_ui_lang(state::UiLang::kEnglish);
  }

  std::filesystem::path app_dir() { return *sh->app_data_dir(); }
  state::Config stored() {
    auto d = state::app_state(*sh).lock();
    return state::clone_config(d->config);
  }
  // The tray menu as the shell holds it: "id=text" with "[x]"/"[ ]" on the check item.
  std::vector<std::string> tray_items() {
    std::vector<std::string> out;
    for (const auto& i : sh->tray().items) {
      if (i.separator) {
        out.push_back("-");
        continue;
      }
      out.push_back(i.id + "=" + i.text + (i.checkable ? (i.checked ? " [x]" : " [ ]") : ""));
    }
    return out;
  }
  void tray_click(const std::string& id) {
    sh->tray_event({shell::TrayEvent::Kind::kMenuItem, id});
    sh->run_pending();
  }
  std::vector<shell::test::SentEvent> events_named(std::string_view name) {
    std::vector<shell::test::SentEvent> out;
    for (auto& e : sh->events())
      if (e.event == name) out.push_back(e);
    return out;
  }
  bool main_visible() { return sh->is_visible("main").value_or(false); }
  // The events of this name sent to one window.
  std::vector<shell::test::SentEvent> events_to(std::string_view label, std::string_view name) {
    std::vector<shell::test::SentEvent> out;
    for (auto& e : events_named(name))
      if (e.label == label) out.push_back(e);
    return out;
  }
  // The app's timed threads at rest: asleep on the manual clock, or, the notification mirror
  // switched off, waiting for its setting.
  int resting() {
    const auto shared = state::find_app_state(*sh);
    return clock.sleepers() + (shared ? shared->waiting() : 0);
  }
  // Waits until the app's timed threads rest: the updater, the island's weather, device and media
  // feeds, the notification mirror, the watchers' thread, and `more` besides (the quit watchdogs);
  // and the island's wake watcher waits for a wake.
  bool parked(int more = 0) {
    return sh->run_until([&] {
      const auto isla = isla::find_isla_state(*sh);
      return resting() >= kTimedThreads + more && isla && isla->waiting_for_wake() == 1;
    });
  }
  static constexpr int kTimedThreads = 6;

  test_support::TempDir dir;
  std::unique_ptr<sim::SimPlatform> sim;
  platform::Platform* app_platform = nullptr;  // what the app and the shell see; the sim when null
  base::ManualClock clock;
  app::AppOptions options;
  WallLog wall;
  bool attach_fails = false;
  bool autostart_fails = false;
  std::atomic<int> cleanups{0};
  std::function<void()> cleanup_gate;
  std::atomic<int> ended_with{-1000};
  std::atomic<int> ends{0};
  std::unique_ptr<app::App> app;
  std::unique_ptr<shell::test::TestShell> sh;
};

}  // namespace app_test
