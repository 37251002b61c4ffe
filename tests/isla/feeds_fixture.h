// The island's feed threads on the manual clock against the sim, with the island window made,
// and a fake of the weather services on 127.0.0.1 that the weather's client reaches by their
// host names.
#pragma once

#include <stop_token>

#include "isla_fixture.h"
#include "isla/feeds.h"
#include "isla/weather.h"
#include "test_support/fake_https.h"
#include "test_support/temp_dir.h"

namespace isla_test {

class FeedTest : public IslaTest {
 protected:
  void start_feeds(const std::function<void(state::Config&)>& settings) {
    start();
    change_config(settings);
    ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
    auto certs = test_support::make_test_certificates(certs_.path(), {kGeocodingHost, kForecastHost});
    ASSERT_TRUE(certs.ok()) << certs.error();
    auto server = test_support::FakeHttps::start(*certs);
    ASSERT_TRUE(server.ok()) << server.error();
    http_ = std::move(*server);
    net::TestHooks hooks;
    hooks.connect_to = {http_->connect_to(kGeocodingHost), http_->connect_to(kForecastHost)};
    hooks.ca_file = certs->ca;
    client_ = std::make_shared<net::Client>(hooks);
    isla::register_weather(*sh_, services(), client_);
  }
  static constexpr const char* kGeocodingHost = "geocoding.weather.example";
  static constexpr const char* kForecastHost = "forecast.weather.example";
  isla::WeatherServices services() {
    return {std::string("https://") + kGeocodingHost, std::string("https://") + kForecastHost, std::chrono::milliseconds(5000)};
  }
  // Runs a feed body on its own thread; it is stopped and joined with the fixture.
  void run(void (*body)(const isla::Env&, std::stop_token)) {
    const auto n = clock_.sleeps();
    auto t = base::Thread::start("feed", [this, body](std::stop_token stop) { body(isla::Env{*sh_, *sim_, clock_, *isla_}, stop); });
    ASSERT_TRUE(t.ok()) << t.error();
    threads_.push_back(std::move(*t));
    ASSERT_TRUE(sh_->run_until([&] { return clock_.sleeps() > n; }));
  }
  // Lets `d` pass on the clock and waits until the feed it woke sleeps again.
  void pass(std::chrono::nanoseconds d) {
    const auto n = clock_.sleeps();
    clock_.advance(d);
    ASSERT_TRUE(sh_->run_until([&] { return clock_.sleeps() > n && clock_.sleepers() == static_cast<int>(threads_.size()); },
                               std::chrono::seconds(30)));
  }
  void TearDown() override {
    for (auto& t : threads_) t.request_stop();
    for (auto& t : threads_) t.join();
  }
  // The programs started, each as its argument vector.
  std::vector<std::vector<std::string>> started(const std::string& program) {
    std::vector<std::vector<std::string>> out;
    for (const auto& r : sim_->journal())
      if (r.op == "run" && r.args["argv"][0] == program) out.push_back(r.args["argv"].get<std::vector<std::string>>());
    return out;
  }

  test_support::TempDir certs_;
  std::unique_ptr<test_support::FakeHttps> http_;
  std::shared_ptr<net::Client> client_;
  std::vector<base::Thread> threads_;
};

}  // namespace isla_test
