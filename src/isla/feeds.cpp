#include "isla/feeds.h"

#include "isla/devices.h"
#include "isla/weather.h"

namespace isla {

void weather_feed(const Env& env, std::stop_token stop) { run_weather_feed(env, stop); }
void device_feed(const Env& env, std::stop_token stop) { run_device_feed(env, stop); }
// Arrives with the mirror of other applications' notifications.
void mirror_feed(const Env&, std::stop_token) {}
// Arrives with now playing and the power alerts.
void media_feed(const Env&, std::stop_token) {}

}  // namespace isla
