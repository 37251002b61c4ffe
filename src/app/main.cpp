// Quillbeam on the simulated Windows desktop: the sim stands in for Windows, the web shell for
// the web-view shell, and the process entry runs as it would on Windows.
//
// Environment: QB_SIM_ROOT (the simulated C:\ drive), QB_SCENARIO (a scenario file, whose
// "services" names the outside services this machine stands in for: {"geocoding": address,
// "forecast": address, "connectTo": ["host:443:127.0.0.1:port", ...], "caFile": path}, the last
// two pointing outside hosts at fakes on this machine; the weather services it does not name are
// the product's own), QB_SERVICES (the same object as JSON text, taken when the scenario names
// no services: the tests point the outside services at this machine with it),
// QB_PAGE_PORT / QB_ASSET_PORT (0 picks free ports), QB_VIEW_TOKEN (the desktop view's token).
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/crash_log.h"
#include "app/entry.h"
#include "app_resources.h"
#include "base/file.h"
#include "base/os/heap.h"
#include "base/os/process_limits.h"
#include "base/os/stop_signals.h"
#include "base/path_text.h"
#include "platform/sim/sim_platform.h"
#include "shell/context_setup.h"
#include "shell/web/sim_desktop.h"
#include "shell/web/web_shell.h"
#include "shell_web_view_page_table.h"
#include "ui_page_table.h"

namespace {

std::uint16_t port_from_env(const char* name, std::uint16_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  const int n = std::atoi(v);
  return n >= 0 && n <= 65535 ? static_cast<std::uint16_t>(n) : fallback;
}

std::filesystem::path sim_root() {
  if (const char* r = std::getenv("QB_SIM_ROOT"); r && *r) return base::to_path(r);
  const char* home = std::getenv("HOME");
  return base::to_path(home ? home : ".") / ".local/share/quillbeam/sim";
}

// The scenario named by QB_SCENARIO, or the sim's built-in default.
base::Result<std::optional<base::Json>> scenario_from_env() {
  const char* file = std::getenv("QB_SCENARIO");
  if (!file || !*file) return std::optional<base::Json>{};
  QB_TRY(text, base::read_file(base::to_path(file)));
  auto json = base::parse_json(*text);
  if (!json) return base::err(std::string(file) + ": " + json.error());
  return std::optional<base::Json>(std::move(*json));
}

struct Services {
  isla::WeatherServices weather;
  net::TestHooks net;
};

// The services named by QB_SERVICES, or none.
base::Result<std::optional<base::Json>> services_from_env() {
  const char* text = std::getenv("QB_SERVICES");
  if (!text || !*text) return std::optional<base::Json>{};
  auto json = base::parse_json(text);
  if (!json) return base::err("QB_SERVICES: " + json.error());
  return std::optional<base::Json>(std::move(*json));
}

// Takes the outside services out of the scenario, which describes the simulated desktop only, or
// else out of QB_SERVICES.
base::Result<Services> take_services(std::optional<base::Json>& scenario) {
  Services services;
  services.weather = isla::default_weather_services();
  std::optional<base::Json> named;
  if (scenario && scenario->is_object() && scenario->contains("services")) {
    named = (*scenario)["services"];
    scenario->erase("services");
  } else {
    QB_TRY(from_env, services_from_env());
    named = std::move(*from_env);
  }
  if (!named) return services;
  const base::Json& given = *named;
  if (!given.is_object()) return base::err("`services` must be an object");
  for (const auto& [key, value] : given.items()) {
    if (key == "connectTo") {
      for (const auto& entry : value.is_array() ? value : base::Json::array({nullptr})) {
        if (!entry.is_string()) return base::err("services: `connectTo` must be a list of texts");
        services.net.connect_to.push_back(entry.get<std::string>());
      }
      continue;
    }
    if (!value.is_string()) return base::err("services: `" + key + "` must be a text");
    if (key == "geocoding") services.weather.geocoding = value.get<std::string>();
    else if (key == "forecast") services.weather.forecast = value.get<std::string>();
    else if (key == "caFile") services.net.ca_file = value.get<std::string>();
    else return base::err("services: unknown key `" + key + "`");
  }
  return services;
}

int run(int argc, char** argv) {
  // Every connection to the web shell holds a descriptor; the servers bound their own.
  if (auto limit = base::os::raise_open_file_limit(); !limit) std::cerr << "quillbeam: " << limit.error() << "\n";
  // Page messages of some hundred KiB reuse the pages of the one before.
  base::os::keep_freed_memory(2u << 20);
  // Some thirty threads, most of them waiting; the loop, the asset servers and the tasks do the
  // allocating.
  base::os::share_heaps(4);
  auto scenario = scenario_from_env();
  if (!scenario) {
    std::cerr << "quillbeam: the scenario cannot be read: " << scenario.error() << "\n";
    return 101;
  }
  auto services = take_services(*scenario);
  if (!services) {
    std::cerr << "quillbeam: the outside services cannot be read: " << services.error() << "\n";
    return 101;
  }
  sim::SimOptions sim_options{sim_root(), std::move(*scenario)};
  const auto icon = app_icon_group();
  sim_options.icon_groups[kAppIconGroupId].assign(icon.begin(), icon.end());
  auto sim = sim::SimPlatform::create(std::move(sim_options));
  if (!sim) {
    std::cerr << "quillbeam: the simulated desktop could not start: " << sim.error() << "\n";
    return 101;
  }
  const std::vector<std::string> args(argv, argv + argc);
  (*sim)->set_command_line(args);
  // An elevated copy of this program runs its icon run on the same simulated computer.
  (*sim)->set_elevated_entry([](const std::vector<std::string>& argv, platform::Platform& elevated) {
    app::EntryDeps deps{elevated};
    return app::process_entry(argv, deps);
  });
  shell::web::SimDesktop desktop(**sim);

  shell::web::WebShellOptions options;
  options.page_port = port_from_env("QB_PAGE_PORT", options.page_port);
  options.asset_port = port_from_env("QB_ASSET_PORT", options.asset_port);
  if (const char* t = std::getenv("QB_VIEW_TOKEN")) options.view_token = t;
  static const context::PageStore view(shell::web::view_page_table());

  // SIGTERM and SIGINT ask the shell to exit; one more, or one after the exit began, ends the
  // process at once.
  std::unique_ptr<base::os::StopSignals> stop_signals;
  app::EntryDeps deps{**sim};
  // The sim computer's clocks, so that its sleep and wake reach every timed loop.
  deps.app_options.clock = &(*sim)->clock();
  deps.app_options.weather = std::move(services->weather);
  deps.app_options.net = std::move(services->net);
  deps.install_crash_hooks = &app::install_crash_hooks;
  deps.build_context = [&] { return context::context_thread_main(ui_page_table(), (*sim)->gdi()); };
  deps.build_shell = [&](context::AppContext ctx,
                         app::ShellHooks hooks) -> base::Result<std::unique_ptr<shell::Shell>> {
    const context::PageStore& pages = *ctx.page_store;
    auto made = shell::web::WebShell::create(shell::setup_from_context(std::move(ctx), hooks.plugins), **sim,
                                             desktop, pages, view, options);
    if (!made) return base::err(made.error());
    (*made)->set_setup_hook(std::move(hooks.setup));
    (*made)->set_window_event_hook(std::move(hooks.window_event));
    (*made)->set_command_handler(std::move(hooks.command));
    return std::unique_ptr<shell::Shell>(std::move(*made));
  };
  deps.on_shell_built = [&stop_signals](shell::Shell& s) {
    auto& web = static_cast<shell::web::WebShell&>(s);
    // Watched before the address goes out: whoever reads it may ask for the stop at once.
    auto watcher = base::os::StopSignals::start([&web] { web.request_exit(0); });
    if (watcher)
      stop_signals = std::move(*watcher);
    else
      std::cerr << "quillbeam: " << watcher.error() << "\n";
    // The desktop view's address, alone on its line; scripts/run and the tests read it.
    std::cout << web.view_url() << std::endl;
  };
  deps.on_shell_ending = [&stop_signals] {
    if (stop_signals) stop_signals->stop();
  };
  return app::process_entry(args, deps);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    // An unrecoverable error on the main thread.
    app::log_panic(std::string("thread 'main' failed: ") + e.what());
    return 101;
  }
}
