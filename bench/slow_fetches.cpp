// Another window's task command while one window's fetches wait on a slow service: the time
// control_battery takes from the control centre with nothing in flight (the baseline), then
// with 32 widget_fetch calls in flight from the wallpaper window to a fake service on 127.0.0.1
// that answers one byte a second, side by side. Target: the median answer under 100 ms while
// the fetches are in flight.
//   slow_fetches_bench [calls=20]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "app/app.h"
#include "app/commands/wait_lanes.h"
#include "machine_load.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "test_support/app_shell_setup.h"
#include "test_support/fake_https.h"
#include "test_support/temp_dir.h"
#include "widgets/widget_fetch.h"

namespace {

using Clock = std::chrono::steady_clock;
using base::Json;

struct Figures {
  double median = 0, slowest = 0;
};

// Each answer of `calls` control_battery calls from the control centre, in milliseconds.
base::Result<Figures> battery_answers(shell::test::TestShell& sh, int calls) {
  std::vector<double> ms;
  for (int i = 0; i < calls; ++i) {
    const auto t0 = Clock::now();
    auto r = sh.invoke("control", "control_battery", Json::object(), std::chrono::seconds(30));
    if (!r) return base::err("control_battery failed: " + r.error());
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return Figures{ms[ms.size() / 2], ms.back()};
}

int fail(const std::string& why) {
  std::fprintf(stderr, "slow_fetches_bench: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  constexpr double kTargetMs = 100;
  const std::size_t in_flight = app::commands::kWaitsPerWindow;

  test_support::TempDir dir;
  const std::string host(widgets::kWidgetHosts.front());
  auto certs = test_support::make_test_certificates(dir.path() / "certs", {host});
  if (!certs) return fail(certs.error());
  auto fake = test_support::FakeHttps::start(*certs);
  if (!fake) return fail(fake.error());
  (*fake)->route("/slow", {200, "{\"price\":\"1.5\"}", false, "", std::chrono::seconds(1)});

  auto sim = sim::SimPlatform::create({dir.path() / "sim", std::nullopt});
  if (!sim) return fail(sim.error());
  app::AppOptions options;
  options.end_process = [](int) {};
  options.net.connect_to = {(*fake)->connect_to(host)};
  options.net.ca_file = certs->ca;
  shell::test::TestShell sh(test_support::app_shell_setup(), **sim);
  app::App app(**sim, true, options);  // stopped before the shell goes
  app.attach(sh);
  sh.set_setup_hook([&] { return app.setup_app(); });
  sh.set_command_handler([&](shell::Invocation& c, shell::Reply& r) { return app.dispatch_command(c, r); });
  if (auto st = sh.start(); !st) return fail(st.error());

  std::mutex mu;
  std::size_t answered = 0;
  // The service goes away, so that every fetch ends before the app stops.
  auto finish = [&](int rc) {
    fake->reset();
    sh.run_until([&] {
      std::lock_guard lock(mu);
      return answered == in_flight;
    }, std::chrono::seconds(30));
    app.stop();
    return rc;
  };

  auto baseline = battery_answers(sh, calls);
  if (!baseline) return finish(fail(baseline.error()));
  for (std::size_t i = 0; i < in_flight; ++i)
    sh.handle_call(shell::Caller{"wall-0", 0, true, ""}, "widget_fetch", Json{{"url", "https://" + host + "/slow"}},
                   shell::Reply([&](bool, Json) {
                     std::lock_guard lock(mu);
                     ++answered;
                   }));
  // Measured also when they do not all get there: the figure then shows the stall.
  if (!sh.run_until([&] { return (*fake)->hits().size() == in_flight; }, std::chrono::seconds(5)))
    std::fprintf(stderr, "slow_fetches_bench: only %zu of the %zu fetches reached the service\n", (*fake)->hits().size(),
                 in_flight);
  auto loaded = battery_answers(sh, calls);
  if (!loaded) return finish(fail(loaded.error()));
  {
    std::lock_guard lock(mu);
    if (answered != 0) return finish(fail("a fetch ended before the measurement did; its figures do not count"));
  }
  if ((*fake)->hits().size() < in_flight) return finish(fail("the fetches were not all in flight"));

  std::printf("control_battery from another window, %zu slow fetches in flight: %.2f ms median, %.2f ms slowest "
              "(target < %.0f ms; baseline with none in flight: %.2f ms median, %.2f ms slowest; %d calls each; %s)%s\n",
              in_flight, loaded->median, loaded->slowest, kTargetMs, baseline->median, baseline->slowest, calls,
              bench::machine_load().c_str(), loaded->median < kTargetMs ? "" : " MISSED");
  std::fflush(stdout);
  return finish(loaded->median < kTargetMs ? 0 : 1);
}
