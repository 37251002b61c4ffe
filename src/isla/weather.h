// The weather of the island's weather side: the last record fetched, kept under its own lock
// and registered with the shell, the schedule of the weather thread's look-ups, and the
// thread's body, which sends each new record to the island as isla:weather.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "isla/env.h"
#include "isla/weather_fetch.h"
#include "state/payloads.h"

namespace isla {

// The last record fetched and the city text it was asked for, or the mark that the services could
// not be reached while there was no record of the city. Its lock is held only to copy or replace
// them.
class WeatherCache {
 public:
  // What the island shows: the record, {"offline":true} or null.
  base::Json shown() const;
  void put(state::WeatherInfo w, std::string query);
  // After a look-up of `query` failed: a record of this city stays; one of another city is
  // dropped, so that it is not shown as this city's weather; `unreachable` marks that the
  // services could not be had. True when what the island shows changed.
  bool missed(const std::string& query, bool unreachable);

 private:
  mutable std::mutex mu_;
  std::optional<state::WeatherInfo> info_;
  std::string query_;
  bool offline_ = false;
};

// What set-up gives the weather: where the services are, the client that asks them, and the
// cache.
struct Weather {
  Weather(WeatherServices s, std::shared_ptr<const net::Client> c) : services(std::move(s)), client(std::move(c)) {}
  const WeatherServices services;
  const std::shared_ptr<const net::Client> client;
  WeatherCache cache;
};

// Registers the weather (once; a second registration returns the first). A client of its own
// when `client` is null.
std::shared_ptr<Weather> register_weather(shell::Shell& shell, WeatherServices services,
                                          std::shared_ptr<const net::Client> client);
// What the island shows (the reply of notchx_weather): the cached record, {"offline":true} when
// the services could not be reached and there is none, or null.
base::Json cached_weather_json(shell::Shell& shell);

inline constexpr std::chrono::seconds kWeatherTick{3};
inline constexpr std::chrono::seconds kWeatherRefresh{1200};
inline constexpr std::chrono::seconds kWeatherRetry{60};

// When the weather thread looks the city up: at once for a new city text (compared untrimmed),
// then 1200 s after a success or 60 s after a failure.
class WeatherSchedule {
 public:
  using Instant = std::chrono::nanoseconds;
  bool due(const std::string& city, Instant now) const;
  void attempted(const std::string& city, Instant end, bool ok);

 private:
  std::optional<std::string> previous_;
  Instant stamp_{0};
};

// The weather thread: every 3 s, while a side shows the weather and a city is set, a look-up
// when the schedule says so.
void run_weather_feed(const Env& env, std::stop_token stop);

}  // namespace isla
