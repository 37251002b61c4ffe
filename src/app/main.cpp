// Quillbeam on the simulated desktop: the web shell with the main window. The command table and
// set-up arrive with their own modules; until then every page command answers "not found".
//
// Environment: QB_SIM_ROOT (the simulated C:\ drive), QB_SCENARIO (a scenario file),
// QB_PAGE_PORT / QB_ASSET_PORT (0 picks free ports), QB_VIEW_TOKEN (the desktop view's token).
#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "base/file.h"
#include "context/page_store.h"
#include "context/permissions.h"
#include "platform/sim/sim_platform.h"
#include "shell/web/sim_desktop.h"
#include "shell_web_view_page_table.h"
#include "shell/web/web_shell.h"
#include "ui_page_table.h"

namespace {

std::uint16_t port_from_env(const char* name, std::uint16_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  const int n = std::atoi(v);
  return n >= 0 && n <= 65535 ? static_cast<std::uint16_t>(n) : fallback;
}

std::filesystem::path sim_root() {
  if (const char* r = std::getenv("QB_SIM_ROOT"); r && *r) return r;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : ".") / ".local/share/quillbeam/sim";
}

// The scenario named by QB_SCENARIO, or the sim's built-in default.
base::Result<std::optional<base::Json>> scenario_from_env() {
  const char* file = std::getenv("QB_SCENARIO");
  if (!file || !*file) return std::optional<base::Json>{};
  auto text = base::read_file(file);
  if (!text) return base::err(text.error());
  auto json = base::parse_json(*text);
  if (!json) return base::err(std::string(file) + ": " + json.error());
  return std::optional<base::Json>(std::move(*json));
}

}  // namespace

int main() {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  auto scenario = scenario_from_env();
  if (!scenario) {
    std::cerr << "quillbeam: the scenario cannot be read: " << scenario.error() << "\n";
    return 101;
  }
  auto sim = sim::SimPlatform::create(sim::SimOptions{sim_root(), std::move(*scenario)});
  if (!sim) {
    std::cerr << "quillbeam: the simulated desktop could not start: " << sim.error() << "\n";
    return 101;
  }
  shell::web::SimDesktop desktop(**sim);

  shell::ShellSetup setup;
  setup.identifier = "com.corvantix.tovask";
  setup.product_name = "Dravo OS Quillbeam";
  setup.version = "0.9.0";
  auto permissions = context::build_page_permission_table();
  if (!permissions) {
    std::cerr << "the page permission table is broken: " << permissions.error() << "\n";
    return 101;
  }
  setup.permissions = std::make_shared<context::PagePermissionTable>(std::move(*permissions));
  setup.plugins = {"dialog", "updater"};
  shell::WindowOptions main_window;
  main_window.label = "main";
  main_window.title = "Dravo OS Quillbeam";
  main_window.width = 1200;
  main_window.height = 780;
  main_window.center = true;
  main_window.decorations = false;
  setup.declared_windows.push_back(main_window);

  shell::web::WebShellOptions options;
  options.page_port = port_from_env("QB_PAGE_PORT", options.page_port);
  options.asset_port = port_from_env("QB_ASSET_PORT", options.asset_port);
  if (const char* t = std::getenv("QB_VIEW_TOKEN")) options.view_token = t;

  static const context::PageStore pages(ui_page_table());
  static const context::PageStore view(shell::web::view_page_table());
  auto made = shell::web::WebShell::create(std::move(setup), **sim, desktop, pages, view, options);
  if (!made) {
    std::cerr << "error al iniciar Quillbeam: " << made.error() << "\n";
    return 101;
  }
  auto& sh = **made;
  sh.set_command_handler([](shell::Invocation call, shell::Reply reply) {
    reply.reject("command " + call.command + " not found");
  });
  sh.set_window_event_hook([&sh](const std::string& label, shell::WindowEvent& ev) {
    // Closing the main window only hides it.
    if (label == "main" && ev.kind == shell::WindowEvent::Kind::kCloseRequested) {
      ev.prevent_close = true;
      (void)sh.hide(label);
    }
  });
  sh.set_setup_hook([&sh]() -> base::Status {
    std::cout << sh.view_url() << std::endl;
    return {};
  });
  std::thread([&sh, stop_signals] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    sh.request_exit(0);
  }).detach();
  return sh.run(nullptr);
}
