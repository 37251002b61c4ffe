/*
 * Runs the weather thread's loop and keeps its outcome for the island's page. Each tick reads the
 * settings, asks the schedule whether a look-up is due, and fetches without holding a lock. The
 * outcome goes into the cache before the event is sent, so a page that asks through
 * cached_weather_json on hearing it finds that outcome or a newer one.
 */
#include "isla/weather.h"

#include "base/unicode.h"
#include "state/app_state.h"
#include "state/events.h"

namespace isla {

base::Json WeatherCache::shown() const {
  std::lock_guard lock(mu_);
  if (info_) return state::weather_json(*info_);
  return offline_ ? base::Json{{"offline", true}} : base::Json(nullptr);
}

void WeatherCache::put(state::WeatherInfo w, std::string query) {
  std::lock_guard lock(mu_);
  info_ = std::move(w);
  query_ = std::move(query);
  offline_ = false;
}

bool WeatherCache::missed(const std::string& query, bool unreachable) {
  std::lock_guard lock(mu_);
  if (info_ && query_ == query) return false;
  // A record and the offline mark never stand together: put clears the mark, and the record is
  // dropped here. On an empty cache a first unreachable look-up returns true and a second one
  // false, so the island is told once.
  const bool changed = info_ || offline_ != unreachable;
  info_.reset();
  query_ = query;
  offline_ = unreachable;
  return changed;
}

std::shared_ptr<Weather> register_weather(shell::Shell& shell, WeatherServices services,
                                          std::shared_ptr<const net::Client> client) {
  if (auto existing = shell.state<Weather>()) return existing;
  if (!client) client = std::make_shared<net::Client>();
  shell.manage<Weather>(std::make_shared<Weather>(std::move(services), std::move(client)));
  return shell.state<Weather>();
}

base::Json cached_weather_json(shell::Shell& shell) {
  const auto weather = shell.state<Weather>();
  return weather ? weather->cache.shown() : base::Json(nullptr);
}

bool WeatherSchedule::due(const std::string& city, Instant now) const {
  return !previous_ || *previous_ != city || now - stamp_ > kWeatherRefresh;
}

void WeatherSchedule::attempted(const std::string& city, Instant end, bool ok) {
  // A failure is tried again 60 s later, as if the last success lay 1140 s back.
  stamp_ = ok ? end : end - (kWeatherRefresh - kWeatherRetry);
  previous_ = city;
}

void run_weather_feed(const Env& env, std::stop_token stop) {
  // If nothing was registered before, the service addresses are empty and each look-up fails
  // before a request, which shows as offline.
  const auto weather = register_weather(env.shell, {}, nullptr);
  WeatherSchedule schedule;
  while (env.clock.sleep_for(kWeatherTick, stop)) {
    std::string city;
    bool shown = false;
    {
      // The settings are copied out so that their lock is not held during the requests.
      auto data = state::app_state(env.shell).lock();
      shown = data->config.notch_left == "weather" || data->config.notch_right == "weather";
      city = data->config.weather_city;
    }
    const std::string query(base::trim_unicode_space(city));
    if (!shown || query.empty() || !schedule.due(city, env.clock.monotonic())) continue;
    auto got = fetch_weather(*weather->client, weather->services, query);
    if (got) {
      weather->cache.put(*got, query);
      state::emit_to(env.shell, "isla", state::event::kIslaWeather, state::weather_json(*got));
    } else if (weather->cache.missed(query, got.error() != kUnknownCity)) {
      state::emit_to(env.shell, "isla", state::event::kIslaWeather, weather->cache.shown());
    }
    // The clock is read again because the look-up itself can take seconds; the wait counts from
    // its end.
    schedule.attempted(city, env.clock.monotonic(), got.ok());
  }
}

}  // namespace isla
