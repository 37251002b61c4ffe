/*
 * Turns a city text into a WeatherInfo with two requests in a row, the second built from the
 * coordinates the first one returned. Service addresses are checked before anything is sent, and
 * each answer is checked field by field before a value is taken from it. The first failure ends
 * the look-up and its error text goes back to the caller. One of these texts, kUnknownCity, also
 * serves as a signal: the weather thread compares against it to tell an unknown city from services
 * it could not reach.
 */
#include "isla/weather_fetch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace isla {
namespace {

// JSON writes a whole value such as 40 as an integer, so a coordinate or temperature may arrive in
// any of the three number forms.
bool is_number(const base::Json& j) { return j.is_number_integer() || j.is_number_unsigned() || j.is_number_float(); }

// A base address to which only a path and query of ours are added.
base::Result<std::string> base_address(const std::string& base, const char* what) {
  if (base.empty()) return base::err(std::string("no ") + what + " service is configured");
  const bool scheme = base.starts_with("https://");
  // A '?' or '#' in the base would turn the path added later into part of a query or fragment.
  // Spaces, control characters and non-ASCII bytes are refused as well.
  for (unsigned char c : base)
    if (c <= 0x20 || c >= 0x7f || c == '{' || c == '}' || c == '[' || c == ']' || c == '?' || c == '#')
      return base::err(std::string("the ") + what + " service address is not usable");
  if (!scheme) return base::err(std::string("the ") + what + " service address is not usable");
  return base.ends_with('/') ? base.substr(0, base.size() - 1) : base;
}

}  // namespace

WeatherServices default_weather_services() {
  return {"https://geocoding-api.open-meteo.com", "https://api.open-meteo.com"};
}

std::string encode_city(std::string_view city) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned, or those from 0x80 up could be negative and index outside kHex. In
  // UTF-8 "ñ" is C3 B1 and becomes "%C3%B1"; a space becomes "%20".
  for (unsigned char c : city) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string format_coordinate(double v) {
  // Fixed notation of a very large or very small double runs to over 300 characters, which still
  // fits, so the result code needs no check. to_chars ignores the locale, so the separator is a
  // point even where a comma is usual.
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::string weather_kind(std::uint32_t code, bool day) {
  // Day and night differ only for codes 0 and 1. Codes that match no range, such as 2, 3 or 68,
  // end as "cloud".
  if (code <= 1) return day ? "sun" : "moon";
  if (code == 45 || code == 48) return "fog";
  if ((code >= 51 && code <= 67) || (code >= 80 && code <= 82)) return "rain";
  if ((code >= 71 && code <= 77) || code == 85 || code == 86) return "snow";
  if (code >= 95 && code <= 99) return "storm";
  return "cloud";
}

base::Result<Place> read_place(const base::Json& answer) {
  // An answer without a `results` list counts as an unknown city, just like an empty list. A place
  // that is present but incomplete gets a different error below, which the weather thread treats
  // as unreachable services.
  if (!answer.is_object() || !answer.contains("results") || !answer["results"].is_array() || answer["results"].empty())
    return base::err(std::string(kUnknownCity));
  const auto& first = answer["results"][0];
  if (!first.is_object() || !is_number(first.value("latitude", base::Json())) ||
      !is_number(first.value("longitude", base::Json())) || !first.value("name", base::Json()).is_string())
    return base::err("the geocoding answer lacks latitude, longitude or name");
  return Place{first["latitude"].get<double>(), first["longitude"].get<double>(), first["name"].get<std::string>()};
}

base::Result<state::WeatherInfo> read_current(const base::Json& answer, const std::string& city) {
  const base::Json current = answer.is_object() ? answer.value("current", base::Json()) : base::Json();
  if (!current.is_object()) return base::err("the forecast answer has no current conditions");
  const base::Json temp = current.value("temperature_2m", base::Json());
  const base::Json code = current.value("weather_code", base::Json());
  // Negative codes are refused here because the value is read as unsigned further down.
  const bool code_ok = code.is_number_unsigned() || (code.is_number_integer() && code.get<std::int64_t>() >= 0);
  if (!is_number(temp) || !code_ok) return base::err("the forecast answer lacks temperature_2m or weather_code");
  const base::Json is_day = current.value("is_day", base::Json());
  const bool night_flag = is_day.is_number_unsigned() || (is_day.is_number_integer() && is_day.get<std::int64_t>() >= 0);
  // Despite its name, night_flag only says that is_day holds a usable number. A missing or
  // unusable is_day therefore means day, 1 means day, and 0 means night.
  const bool day = !night_flag || is_day.get<std::uint64_t>() == 1;
  constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  // Halves round away from zero: 21.5 gives 22 and -0.5 gives -1. The clamp comes before the cast
  // because converting a double outside the int32 range is undefined.
  const double rounded = std::round(temp.get<double>());
  state::WeatherInfo w;
  w.temp = static_cast<std::int32_t>(rounded < lo ? lo : rounded > hi ? hi : rounded);
  w.kind = weather_kind(static_cast<std::uint32_t>(code.get<std::uint64_t>()), day);
  w.city = city;
  return w;
}

base::Result<base::Json> fetch_json(const net::Client& client, const std::string& url, std::chrono::milliseconds limit) {
  net::Request req;
  req.url = url;
  req.total_timeout = limit;
  req.connect_timeout = std::min(req.connect_timeout, limit);
  QB_TRY(res, client.send(req));
  auto json = base::parse_json(res->body);
  if (!json) return base::err("the answer is not JSON: " + json.error());
  return std::move(*json);
}

base::Result<state::WeatherInfo> fetch_weather(const net::Client& client, const WeatherServices& services,
                                               std::string_view city) {
  // Both addresses are checked first, so a missing forecast service does not cost a geocoding
  // request.
  QB_TRY(geocoding, base_address(services.geocoding, "geocoding"));
  QB_TRY(forecast, base_address(services.forecast, "forecast"));
  // The time limit applies to each request, so with the default of 8 s a look-up can take about 16
  // s.
  QB_TRY(found, fetch_json(client, *geocoding + "/v1/search?name=" + encode_city(city) + "&count=1&language=es",
                           services.time_limit));
  QB_TRY(place, read_place(*found));
  QB_TRY(now, fetch_json(client,
                         *forecast + "/v1/forecast?latitude=" + format_coordinate(place->latitude) +
                             "&longitude=" + format_coordinate(place->longitude) +
                             "&current=temperature_2m,weather_code,is_day",
                         services.time_limit));
  // The record carries the name the geocoding service gave, not the text typed in the settings.
  return read_current(*now, place->name);
}

}  // namespace isla
