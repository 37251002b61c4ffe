/*
 * Starts the island's threads and makes its window anew after a resume. WakeCheck notices a jump
 * of the wall clock and raises the wake in IslaState, which isla_wake_thread takes up on its own
 * thread. The sleeps on that thread take the stop token, so that an exit cuts them short.
 */
#include "isla/threads.h"

#include <iostream>

#include "isla/feeds.h"
#include "isla/window.h"
#include "notifmirror/banners.h"
#include "state/app_state.h"

namespace isla {
using namespace std::chrono_literals;

base::Result<std::vector<base::Thread>> start_isla_threads(const Env& env) {
  using Body = void (*)(const Env&, std::stop_token);
  std::vector<base::Thread> threads;
  auto start = [&](const char* name, Body body) -> base::Status {
    // The bodies take env by reference, so the closure keeps a copy that lives as long as the
    // thread's function.
    auto t = base::Thread::start(name, [env, body](std::stop_token stop) { body(env, stop); });
    if (!t) return base::err(std::string("cannot start the thread ") + name + ": " + t.error());
    threads.push_back(std::move(*t));
    return {};
  };
  QB_TRY_OK(start("isla-weather", &weather_feed));
  QB_TRY_OK(start("isla-devices", &device_feed));
  if (notifmirror::banner_backup_exists(env.platform.files())) notifmirror::restore_notif_banners(env.platform);
  QB_TRY_OK(start("isla-mirror", &mirror_feed));
  QB_TRY_OK(start("isla-media", &media_feed));
  QB_TRY_OK(start("isla-wake", &isla_wake_thread));
  return threads;
}

namespace {

bool island_on(shell::Shell& shell) {
  auto data = state::app_state(shell).lock();
  return data->config.isla;
}

// Closes the island and makes it anew. False when the stop came first.
bool remake_island(const Env& env, std::stop_token stop) {
  // The window may take a while to go: up to 40 sleeps of 50 ms, 2 s in all, before the work goes
  // on.
  close_isla_window(env.shell);
  for (int i = 0; i < 40 && env.shell.has_window("isla"); ++i)
    if (!env.clock.sleep_for(50ms, stop)) return false;
  // Set before the new window exists, so that the old one's watcher state is not carried over to
  // it.
  env.state.watch_reset.store(true);
  if (auto made = create_isla_window(env.shell, env.platform); !made) {
    std::cerr << "Isla tras la suspensión: " << made.error() << "\n";
    // False is kept for a stop; after a failed creation the thread goes on waiting for wakes.
    return true;
  }
  // The new page loads and listens before the media feed sends it its state again.
  if (!env.clock.sleep_for(kWakeTick, stop)) return false;
  env.state.media_resend.store(true);
  return true;
}

}  // namespace

WakeCheck::WakeCheck(base::Clock& clock, IslaState& state) : clock_(clock), state_(state), prev_(clock.system()) {}

void WakeCheck::look() {
  const auto now = clock_.system();
  const auto passed = now - prev_;
  // Moved on at every look, so one jump raises one wake. Normal looks see about 2 s pass; a
  // ten-minute sleep shows as about 600 s, well over the 20 s limit.
  prev_ = now;
  if (passed >= kWakeJump) state_.raise_wake();
}

void isla_wake_thread(const Env& env, std::stop_token stop) {
  while (env.state.take_wake(stop)) {
    // Settling comes before the checks, so an island turned off or closed during those 4 s is left
    // alone.
    if (!env.clock.sleep_for(kWakeSettle, stop)) return;
    // The wake watcher makes an existing island anew; it never creates a missing one.
    if (!island_on(env.shell) || !env.shell.has_window("isla")) continue;
    if (!remake_island(env, stop)) return;
  }
}

}  // namespace isla
