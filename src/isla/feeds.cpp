#include "isla/feeds.h"

#include "isla/devices.h"
#include "isla/weather.h"
#include "notifmirror/mirror.h"

namespace isla {

void weather_feed(const Env& env, std::stop_token stop) { run_weather_feed(env, stop); }
void device_feed(const Env& env, std::stop_token stop) { run_device_feed(env, stop); }
// The mirror of other applications' notifications.
void mirror_feed(const Env& env, std::stop_token stop) {
  notifmirror::notif_mirror_thread(env.shell, env.platform, env.clock, stop);
}
// Arrives with now playing and the power alerts.
void media_feed(const Env&, std::stop_token) {}

}  // namespace isla
