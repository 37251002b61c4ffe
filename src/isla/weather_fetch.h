// One look-up of the weather: the city through the geocoding service, then the current
// conditions at the place found through the forecast service, each an HTTPS GET, and the answers
// read into a WeatherInfo.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "net/https_client.h"
#include "state/payloads.h"

namespace isla {

// Where the two services answer: "https://" and a host, as "https://geo.example". Empty: no
// service of that kind is set up.
struct WeatherServices {
  std::string geocoding;
  std::string forecast;
  std::chrono::milliseconds time_limit{8'000};  // of each request
};

// The services the product asks: Open-Meteo's geocoding and forecast.
WeatherServices default_weather_services();

// The error of a look-up whose city the geocoding service does not know; every other failure
// means the services could not be had.
inline constexpr std::string_view kUnknownCity = "the geocoding service found no place";

// The city as a query value: letters, digits and "-" as they are, every other byte %XX.
std::string encode_city(std::string_view city);
// A coordinate in the shortest decimal form that reads back the same, without an exponent.
std::string format_coordinate(double v);
// The icon kind of a WMO weather code by day or by night.
std::string weather_kind(std::uint32_t code, bool day);

struct Place {
  double latitude = 0;
  double longitude = 0;
  std::string name;
};
base::Result<Place> read_place(const base::Json& answer);
// The current conditions at a place, named with the place's name.
base::Result<state::WeatherInfo> read_current(const base::Json& answer, const std::string& city);

// A GET of `url` within `limit`, its answer parsed as JSON.
base::Result<base::Json> fetch_json(const net::Client& client, const std::string& url, std::chrono::milliseconds limit);

// The weather of a city (trimmed by the caller) from the two services.
base::Result<state::WeatherInfo> fetch_weather(const net::Client& client, const WeatherServices& services,
                                               std::string_view city);

}  // namespace isla
