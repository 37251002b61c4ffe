/*
 * Follows the weather from a city name to the island: the name is encoded into a search, the place
 * found gives the coordinates for a forecast, and the answer is reduced to a temperature, a kind
 * and the city. The first tests feed the parsing functions from tables. The WeatherService tests
 * run look-ups or the feed thread against a fake HTTP server, whose answers must be set before the
 * look-up that reads them, and pass() moves the time on. The feed's record also answers the
 * notchx_weather command, so events and command are checked together. The schedule is tested alone
 * at the end.
 */
#include "feeds_fixture.h"
#include "isla/weather.h"
#include "isla/weather_fetch.h"

namespace {
using namespace isla_test;

// The fake finds its answer by the whole target, so the order and spelling of the parameters
// matter here.
const std::string kMadridSearch = "/v1/search?name=Madrid&count=1&language=es";
const std::string kMadridForecast = "/v1/forecast?latitude=40.4165&longitude=-3.7026&current=temperature_2m,weather_code,is_day";
const char* kMadridPlace = R"({"results":[{"name":"Madrid","latitude":40.4165,"longitude":-3.7026,"country":"España"}]})";

TEST(WeatherFetch, CityQueryCoordinatesAndKindsByTable) {
  // Letters, digits and hyphens stay; the rest is escaped byte by byte in UTF-8, so á becomes
  // %C3%A1. Even the dot, underscore and tilde, which a URL could carry as they are, are escaped.
  const std::pair<const char*, const char*> cities[] = {
      {"San Sebastián", "San%20Sebasti%C3%A1n"}, {"Saint-Étienne", "Saint-%C3%89tienne"}, {"a.b_c~", "a%2Eb%5Fc%7E"},
      {"x\" -o /tmp/y", "x%22%20-o%20%2Ftmp%2Fy"}};
  for (const auto& [city, query] : cities) EXPECT_EQ(isla::encode_city(city), query) << city;
  // The last value would come out as 1e-07 from default formatting; the coordinate has to be in
  // plain decimals, without needless zeros.
  const std::pair<double, const char*> coords[] = {{40.4165, "40.4165"}, {-3.7026, "-3.7026"}, {52.0, "52"}, {1e-7, "0.0000001"}};
  for (const auto& [v, text] : coords) EXPECT_EQ(isla::format_coordinate(v), text);
  // Day or night matters only for the clear codes 0 and 1. Codes without a kind of their own, such
  // as 4 and 100, count as cloud.
  const std::tuple<std::uint32_t, bool, const char*> kinds[] = {
      {0, true, "sun"}, {1, false, "moon"}, {2, true, "cloud"}, {3, false, "cloud"}, {48, true, "fog"}, {51, true, "rain"},
      {66, true, "rain"}, {71, true, "snow"}, {82, true, "rain"}, {86, true, "snow"}, {96, true, "storm"},
      {4, true, "cloud"}, {100, true, "cloud"}};
  for (const auto& [code, day, kind] : kinds) EXPECT_EQ(isla::weather_kind(code, day), kind) << code;
}

TEST(WeatherFetch, CurrentConditionsAndTheirFaults) {
  auto read = [](const char* current) { return isla::read_current(Json{{"current", Json::parse(current)}}, "Lyon"); };
  // Halves round away from zero, so -0.5 gives -1 and 2.5 gives 3, and a temperature too large for
  // an int stops at its maximum. A missing is_day or one of -1 counts as day, while 0 and 2 count
  // as night.
  const std::tuple<const char*, int, const char*> good[] = {
      {R"({"temperature_2m":-0.5,"weather_code":0,"is_day":0})", -1, "moon"},
      {R"({"temperature_2m":2.5,"weather_code":0})", 3, "sun"},
      {R"({"temperature_2m":21.4,"weather_code":0,"is_day":-1})", 21, "sun"},
      {R"({"temperature_2m":7,"weather_code":4294967296,"is_day":2})", 7, "moon"},  // the code's low 32 bits: 0
      {R"({"temperature_2m":1e12,"weather_code":2})", 2147483647, "cloud"},
  };
  for (const auto& [json, temp, kind] : good) {
    auto w = read(json);
    ASSERT_TRUE(w.ok()) << json << ": " << w.error();
    EXPECT_EQ(w->temp, temp) << json;
    EXPECT_EQ(w->kind, kind) << json;
    EXPECT_EQ(w->city, "Lyon");
  }
  // A temperature must be there and be a number. The code must be a whole number that is not
  // negative, so even 1.0 is refused.
  for (const char* bad : {R"({"weather_code":0})", R"({"temperature_2m":"9","weather_code":0})",
                          R"({"temperature_2m":9,"weather_code":-1})", R"({"temperature_2m":9,"weather_code":1.0})"})
    EXPECT_FALSE(read(bad).ok()) << bad;
  EXPECT_FALSE(isla::read_current(Json{{"current", 1}}, "Lyon").ok());
  for (const char* bad : {R"({"results":[]})", R"({})", R"({"results":[{"name":"X","latitude":"1","longitude":2}]})",
                          R"({"results":[{"latitude":1,"longitude":2}]})"})
    EXPECT_FALSE(isla::read_place(Json::parse(bad)).ok()) << bad;
}

class WeatherService : public FeedTest {
 protected:
  void SetUp() override {
    FeedTest::SetUp();
    start_feeds([](state::Config& c) {
      c.notch_left = "weather";
      // Padded on purpose: the request must carry the trimmed name, while the schedule compares
      // the text as it was typed.
      c.weather_city = "  Madrid  ";
    });
    // These are the answers each test starts with; answering the same target again replaces them.
    http_->answer(kMadridSearch, 200, kMadridPlace);
    http_->answer(kMadridForecast, 200, R"({"current":{"temperature_2m":21.4,"weather_code":2,"is_day":1}})");
  }
  Json cached() { return call("isla", "notchx_weather").value(); }
};

TEST_F(WeatherService, ALookUpAsksEachServiceByItsHostWithTheRequestPaths) {
  auto w = isla::fetch_weather(*client_, services(), "Madrid");
  ASSERT_TRUE(w.ok()) << w.error();
  EXPECT_EQ(state::weather_json(*w).dump(), R"({"temp":21,"kind":"cloud","city":"Madrid"})");
  const auto asked = http_->requests();
  ASSERT_EQ(asked.size(), 2u);
  // Both requests land on the one fake server, so the host header is what tells which service was
  // meant.
  const std::tuple<const char*, std::string> wanted[] = {{kGeocodingHost, kMadridSearch}, {kForecastHost, kMadridForecast}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(asked[i].method, "GET");
    EXPECT_EQ(asked[i].headers.at("host"), std::get<0>(wanted[i]));
    EXPECT_EQ(asked[i].target, std::get<1>(wanted[i]));
    EXPECT_EQ(asked[i].headers.at("user-agent"), "Quillbeam");
  }
  EXPECT_TRUE(started("curl").empty()) << "no program runs for the weather";

  // Quotes and spaces in a city stay inside the one query value.
  EXPECT_FALSE(isla::fetch_weather(*client_, services(), "x\" -o /tmp/y 'z'").ok()) << "the fake knows no such place";
  // The search is the last request, so a place that is not found ends the look-up before any
  // forecast is asked.
  EXPECT_EQ(http_->hits().back(), "/v1/search?name=x%22%20-o%20%2Ftmp%2Fy%20%27z%27&count=1&language=es");
}

TEST_F(WeatherService, FailuresAreErrorsAndNoServiceMeansNoWeather) {
  // A success is turned into text too, so that an unexpected one shows up as a readable mismatch.
  auto error_of = [&](const isla::WeatherServices& s) {
    auto w = isla::fetch_weather(*client_, s, "Madrid");
    return w ? std::string("weather of ") + w->city : w.error();
  };
  EXPECT_EQ(error_of({}), "no geocoding service is configured");
  EXPECT_EQ(error_of({services().geocoding, ""}), "no forecast service is configured");
  EXPECT_EQ(error_of({"-K/etc/passwd", services().forecast}), "the geocoding service address is not usable");
  EXPECT_EQ(error_of({services().geocoding, "http://forecast.weather.example"}), "the forecast service address is not usable");
  // Nothing was sent even where the geocoding address was good, so both addresses are checked
  // before the first request.
  EXPECT_TRUE(http_->hits().empty()) << "nothing is asked without both services";

  // The faults go from the last step back to the first, because a forecast error can only be
  // reached while the search still works.
  http_->answer(kMadridForecast, 500, "{}");
  EXPECT_EQ(error_of(services()), "HTTP 500");
  http_->answer(kMadridForecast, 200, "<html>");
  // Only the start of the message is compared; what follows it is left open.
  EXPECT_EQ(error_of(services()).rfind("the answer is not JSON", 0), 0u);
  http_->answer(kMadridSearch, 200, R"({"results":[]})");
  EXPECT_EQ(error_of(services()), "the geocoding service found no place");

  // A service that takes the request and never answers: the request ends at its time limit.
  http_->hang(true);
  auto s = services();
  // Shortened so that the test does not have to wait out the usual limit.
  s.time_limit = std::chrono::milliseconds(300);
  const std::string timed_out = error_of(s);
  EXPECT_EQ(timed_out.rfind("Operation timed out after", 0), 0u) << timed_out;
}

TEST_F(WeatherService, TheThreadSendsTheWeatherAndKeepsItForTheCommand) {
  EXPECT_EQ(cached(), Json(nullptr)) << "before the first success";
  run(&isla::weather_feed);
  pass(3s);
  EXPECT_EQ(payloads("isla:weather"), (std::vector<Json>{Json{{"temp", 21}, {"kind", "cloud"}, {"city", "Madrid"}}}));
  EXPECT_EQ(http_->hits().front(), kMadridSearch) << "the trimmed city";
  pass(3s);
  EXPECT_EQ(http_->hits().size(), 2u) << "the same city is not asked again so soon";

  // Only the spaces change: a new look-up, which fails; the weather of the same city stays.
  http_->answer(kMadridSearch, 503, "{}");
  // The schedule sees a different text and asks at once, yet the trimmed city is the same, so the
  // failure does not drop the record.
  change_config([](state::Config& c) { c.weather_city = "Madrid"; });
  pass(3s);
  // Just one more request: the failed search ends the look-up without a forecast.
  EXPECT_EQ(http_->hits().size(), 3u);
  EXPECT_EQ(payloads("isla:weather").size(), 1u);
  change_config([](state::Config& c) { c.notch_left = "clock"; });
  EXPECT_EQ(cached()["city"], "Madrid") << "the last record outlives the weather side";
}

// A look-up for a new city that the service does not know must not leave the old city's weather on
// show as the new city's: the island is told there is none, and the command answers null.
TEST_F(WeatherService, AFailedCityChangeDropsTheOldCitysWeather) {
  run(&isla::weather_feed);
  pass(3s);
  ASSERT_EQ(cached()["city"], "Madrid");
  // The service answers properly but knows no such place. That leads to null, unlike a service
  // that fails, which leads to the offline record.
  http_->answer("/v1/search?name=Atlantis&count=1&language=es", 200, R"({"generationtime_ms":0.4})");
  change_config([](state::Config& c) { c.weather_city = "Atlantis"; });
  pass(3s);
  EXPECT_EQ(http_->hits().back(), "/v1/search?name=Atlantis&count=1&language=es");
  const auto sent = payloads("isla:weather");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], Json(nullptr));
  EXPECT_EQ(cached(), Json(nullptr));
}

// Services that cannot be had (here one that fails) while there is no record of the city: the
// island is told so once, not at every retry; the next success ends it, and a failed refresh
// keeps the record of the same city.
TEST_F(WeatherService, ServicesOutOfReachAreSaidOnceUntilTheNextSuccess) {
  const Json offline{{"offline", true}};
  http_->answer(kMadridSearch, 503, "{}");
  run(&isla::weather_feed);
  pass(3s);
  EXPECT_EQ(payloads("isla:weather"), std::vector<Json>{offline});
  EXPECT_EQ(cached(), offline);
  // One second more than the retry interval, because at exactly 60 s a retry is not yet due.
  pass(61s);
  EXPECT_EQ(http_->hits().size(), 2u) << "tried again a minute later";
  EXPECT_EQ(payloads("isla:weather").size(), 1u) << "nothing new to say";

  http_->answer(kMadridSearch, 200, kMadridPlace);
  pass(61s);
  EXPECT_EQ(payloads("isla:weather").back()["city"], "Madrid");
  http_->answer(kMadridSearch, 503, "{}");
  // Beyond the 1200 s after which a success is refreshed. The failed refresh sends nothing, so the
  // count stays at two: offline, then Madrid.
  pass(1201s);
  EXPECT_EQ(http_->hits().back(), kMadridSearch) << "the refresh was asked";
  EXPECT_EQ(payloads("isla:weather").size(), 2u);
  EXPECT_EQ(cached()["city"], "Madrid");
}

TEST(WeatherSchedule, NewCityAtOnceRefreshAfter1200sRetryAfter60s) {
  using namespace std::chrono;
  isla::WeatherSchedule s;
  const auto t0 = nanoseconds(hours(5));
  EXPECT_TRUE(s.due("Madrid", t0));
  // The last argument says whether the attempt succeeded and so chooses the wait: 1200 s after a
  // success, 60 s after a failure. Both limits are exclusive, so a look-up is due only once more
  // than that has passed.
  s.attempted("Madrid", t0, true);
  EXPECT_FALSE(s.due("Madrid", t0 + seconds(1200)));
  EXPECT_TRUE(s.due("Madrid", t0 + seconds(1201)));
  EXPECT_TRUE(s.due(" Madrid", t0 + seconds(3))) << "the untrimmed text is compared";
  s.attempted("Madrid", t0, false);
  EXPECT_FALSE(s.due("Madrid", t0 + seconds(60)));
  EXPECT_TRUE(s.due("Madrid", t0 + seconds(61)));
}

}  // namespace
