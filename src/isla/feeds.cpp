/*
 * Forwards the feeds to the loops that do the work; the mirror lives outside the island, so it
 * gets the separate parts of Env and not the island's record.
 */
#include "isla/feeds.h"

#include "isla/devices.h"
#include "isla/media_feed.h"
#include "isla/weather.h"
#include "notifmirror/mirror.h"

namespace isla {

void weather_feed(const Env& env, std::stop_token stop) { run_weather_feed(env, stop); }
void device_feed(const Env& env, std::stop_token stop) { run_device_feed(env, stop); }
void mirror_feed(const Env& env, std::stop_token stop) {
  notifmirror::notif_mirror_thread(env.shell, env.platform, env.clock, stop);
}
void media_feed(const Env& env, std::stop_token stop) { run_media_feed(env, stop); }

}  // namespace isla
