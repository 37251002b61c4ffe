/*
 * Polls the media session and the battery on one thread and sends the island what changed. Each
 * tick compares the new reading with prev_, the last one sent, while power_ keeps its own memory
 * between ticks and decides on alerts and power events.
 */
#include "isla/media_feed.h"

#include "alerts/isla_alert.h"
#include "desk/power_state.h"
#include "state/app_state.h"
#include "state/events.h"

namespace isla {

MediaFeed::MediaFeed(const Env& env, std::chrono::milliseconds wait_limit)
    : env_(env), reader_(env.platform.media(), wait_limit) {
  reader_.request_manager();
}

// The configuration lock is released before the shell is asked for the window, so the two are not
// held up by each other.
bool MediaFeed::island_up() {
  bool on = false;
  {
    auto data = state::app_state(env_.shell).lock();
    on = data->config.isla;
  }
  return on && env_.shell.has_window("isla");
}

void MediaFeed::send(const std::optional<state::NowPlaying>& value) {
  // Every payload is the whole record, cover included: a page that replaces its record with each
  // one, or that came late, always has the current cover.
  const base::Json payload = state::now_playing_json(value);
  state::emit_to(env_.shell, "isla", state::event::kIslaMedia, payload);
  if (auto cache = find_now_playing_cache(env_.shell)) cache->set(value);
  state::emit(env_.shell, state::event::kMedia, payload);
  // While the island is down ticks return early and this value stays, so the first reading
  // afterwards is compared with the last one actually sent.
  prev_ = value;
}

void MediaFeed::tick() {
  if (!island_up()) return;
  const auto now = reader_.read();
  if (!same_now_playing(now, prev_))
    send(now);
  else if (env_.state.media_resend.exchange(false))
    send(now);

  auto step = power_.step(desk::battery_status(env_.platform.power()), env_.state.media_resend.load());
  for (const auto& a : step.alerts) alerts::emit_isla_alert(env_.shell, a.icon, a.title, a.text, a.ms);
  if (step.power) state::emit_to(env_.shell, "isla", state::event::kIslaPower, *step.power);
}

void run_media_feed(const Env& env, std::stop_token stop) {
  MediaFeed feed(env);
  while (env.clock.sleep_for(kMediaTick, stop)) feed.tick();
}

}  // namespace isla
