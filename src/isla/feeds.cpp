#include "isla/feeds.h"

#include "notifmirror/mirror.h"

namespace isla {

// Arrives with the weather of the chosen city.
void weather_feed(const Env&, std::stop_token) {}
// Arrives with the alerts of newly connected devices.
void device_feed(const Env&, std::stop_token) {}
// The mirror of other applications' notifications.
void mirror_feed(const Env& env, std::stop_token stop) {
  notifmirror::notif_mirror_thread(env.shell, env.platform, env.clock, stop);
}
// Arrives with now playing and the power alerts.
void media_feed(const Env&, std::stop_token) {}

}  // namespace isla
