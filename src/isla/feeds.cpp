#include "isla/feeds.h"

#include "isla/media_feed.h"

namespace isla {

// Arrives with the weather of the chosen city.
void weather_feed(const Env&, std::stop_token) {}
// Arrives with the alerts of newly connected devices.
void device_feed(const Env&, std::stop_token) {}
// Arrives with the mirror of other applications' notifications.
void mirror_feed(const Env&, std::stop_token) {}
void media_feed(const Env& env, std::stop_token stop) { run_media_feed(env, stop); }

}  // namespace isla
