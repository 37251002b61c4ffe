// The media and power feed: once a second, while the island is on and its window is there, the
// current media session goes to the pages when it changed (isla:media to the island,
// tovask:media to every window) and the power reading to the island, with the charger and
// low-battery alerts. Each payload is the whole record with its cover; an unchanged one goes again
// only when the island was made anew.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>

#include "isla/env.h"
#include "isla/now_playing.h"
#include "isla/power_alerts.h"

namespace isla {

inline constexpr std::chrono::seconds kMediaTick{1};

class MediaFeed {
 public:
  // Asks for the session manager once.
  explicit MediaFeed(const Env& env, std::chrono::milliseconds wait_limit = kMediaWait);
  // One tick, after its second of sleep.
  void tick();

 private:
  bool island_up();
  void send(const std::optional<state::NowPlaying>& value);

  Env env_;
  NowPlayingReader reader_;
  std::optional<state::NowPlaying> prev_;
  PowerAlerts power_;
};

// The feed's thread body, until `stop`.
void run_media_feed(const Env& env, std::stop_token stop);

}  // namespace isla
