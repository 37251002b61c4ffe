// The widgets' online data against fakes of the services' hosts on 127.0.0.1: the guarded data
// fetch and the AI subscription's usage.
#include <gtest/gtest.h>

#include <fstream>

#include "app_fixture.h"
#include "state/lang.h"
#include "test_support/fake_https.h"
#include "widgets/claude_usage.h"
#include "widgets/widget_fetch.h"

using namespace app_test;
using namespace std::chrono_literals;

namespace {

constexpr const char* kToken = "sk-ant-oat-secret-51";

class WidgetOnline : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    std::vector<std::string> hosts(widgets::kWidgetHosts.begin(), widgets::kWidgetHosts.end());
    hosts.push_back(widgets::kUsageHost);
    auto certs = test_support::make_test_certificates(dir.path() / "certs", hosts);
    ASSERT_TRUE(certs.ok()) << certs.error();
    auto server = test_support::FakeHttps::start(*certs);
    ASSERT_TRUE(server.ok()) << server.error();
    fake = std::move(*server);
    for (const auto& h : hosts) options.net.connect_to.push_back(fake->connect_to(h));
    options.net.ca_file = certs->ca;
    ASSERT_TRUE(start().ok());
  }
  base::Result<Json> fetch(const std::string& url, Json auth = nullptr, Json header = nullptr) {
    return sh->invoke("wall-0", "widget_fetch", Json{{"url", url}, {"auth", auth}, {"header", header}}, 30s);
  }
  base::Result<Json> usage() { return sh->invoke("wall-0", "claude_usage", Json::object(), 30s); }
  void login(const std::string& text) {
    auto profile = sim->files().known_folder(platform::KnownFolder::kProfile);
    ASSERT_TRUE(profile.ok());
    std::filesystem::create_directories(*profile / ".claude");
    std::ofstream(*profile / ".claude" / ".credentials.json") << text;
  }
  static std::string login_json(const std::string& expires, const std::string& sub = "\"max\"") {
    return std::string(R"({"claudeAiOauth":{"accessToken":")") + kToken + "\"" +
           (expires.empty() ? "" : ",\"expiresAt\":" + expires) + ",\"subscriptionType\":" + sub + "}}";
  }

  std::unique_ptr<test_support::FakeHttps> fake;
};

}  // namespace

TEST_F(WidgetOnline, AddressesOutsideTheServicesAreRefusedAndNothingIsSent) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://api.github.com/users/x", "solo https"},
      {"HTTPS://api.github.com/users/x", "solo https"},
      {"https://api.github.com:443/users/x", "servicio no permitido: api.github.com:443"},
      {"https://API.GITHUB.COM/users/x", "servicio no permitido: API.GITHUB.COM"},
      {"https://", "servicio no permitido: "},
      {"https://evil.api.github.com/x", "servicio no permitido: evil.api.github.com"},
      {"https://api.github.com.evil.net/x", "servicio no permitido: api.github.com.evil.net"},
      {"https://api.github.com#@evil.net/x", "servicio no permitido: …@evil.net"},
      // A key in the user part is not repeated in the error.
      {"https://sk_live_9f:x@api.stripe.com/v1/charges", "servicio no permitido: …@api.stripe.com"},
  };
  for (const auto& [url, error] : cases) {
    SCOPED_TRACE(url);
    auto r = fetch(url);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), error);
  }
  EXPECT_TRUE(fake->requests().empty());
}

TEST_F(WidgetOnline, AnAllowedAddressIsFetchedAsGivenWithTheKeyUnderItsHeader) {
  fake->answer("/api/v3/ticker/price?symbol=BTCUSDT", 200, R"({"symbol":"BTCUSDT","price":"1.5","a":{"z":1,"b":2}})");
  fake->answer("/?q=1", 200, "[1,2]");  // the client asks for the root
  struct Case {
    std::string url;
    Json auth, header;
    std::optional<std::pair<std::string, std::string>> key_header;  // lower-case name, value
  };
  const Case cases[] = {
      {"https://api.binance.com/api/v3/ticker/price?symbol=BTCUSDT", nullptr, nullptr, std::nullopt},
      {"https://api.binance.com/api/v3/ticker/price?symbol=BTCUSDT", "Bearer k1", nullptr, {{"authorization", "Bearer k1"}}},
      {"https://api.binance.com/api/v3/ticker/price?symbol=BTCUSDT", "k2", "X-Api-Key", {{"x-api-key", "k2"}}},
      {"https://api.binance.com/api/v3/ticker/price?symbol=BTCUSDT", "", "X-Api-Key", std::nullopt},
      {"https://plausible.io?q=1", nullptr, "X-Api-Key", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.auth.dump() + " " + c.header.dump());
    const auto before = fake->requests().size();
    auto r = fetch(c.url, c.auth, c.header);
    ASSERT_TRUE(r.ok()) << r.error();
    const auto seen = fake->requests();
    ASSERT_EQ(seen.size(), before + 1);
    const auto& req = seen.back();
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.headers.at("user-agent"), "Quillbeam");
    EXPECT_EQ(req.headers.count("authorization") + req.headers.count("x-api-key"), c.key_header ? 1u : 0u);
    if (c.key_header) EXPECT_EQ(req.headers.at(c.key_header->first), c.key_header->second);
    if (c.url.find("binance") != std::string::npos) {
      EXPECT_EQ(req.target, "/api/v3/ticker/price?symbol=BTCUSDT");
      // Written anew with every object's keys in ascending order.
      EXPECT_EQ(base::to_json(*r), R"({"a":{"b":2,"z":1},"price":"1.5","symbol":"BTCUSDT"})");
    } else {
      EXPECT_EQ(req.headers.at("host"), "plausible.io");
      EXPECT_EQ(base::to_json(*r), "[1,2]");
    }
  }
}

TEST_F(WidgetOnline, FailedAnswersRedirectsAndLineBreaksInHeadersAreErrors) {
  fake->answer("/missing", 404, R"({"message":"Not Found"})");
  fake->answer("/huge", 200, "[" + std::string(5u << 20, '1') + "]");
  fake->answer("/html", 200, "<html>not json</html>");
  fake->answer("/twice", 200, R"({"a":1,"a":2})");
  fake->route("/moved", {302, "", false, "https://api.github.com/landing"});
  fake->answer("/landing", 200, "{}");
  EXPECT_EQ(fetch("https://api.github.com/missing").error(), "HTTP 404");
  EXPECT_EQ(fetch("https://api.github.com/html").error(), widgets::kUnreadable);
  EXPECT_EQ(base::to_json(*fetch("https://api.github.com/twice")), R"({"a":2})");
  // A redirect is not followed: the widget sees a failure, and the other address is never asked.
  EXPECT_EQ(fetch("https://api.github.com/moved").error(), "HTTP 302");
  // An answer past the cap came, so the service was reached: it is too large, not offline.
  EXPECT_EQ(fetch("https://api.github.com/huge").error(), widgets::kTooLarge);
  EXPECT_EQ(fake->hits(), (std::vector<std::string>{"/missing", "/html", "/twice", "/moved", "/huge"}));
}

// A key header that would add a header line of its own, or replace one the client writes (Host
// would send the request to the allowed host's address under another name), is refused before
// anything is sent, and the refusal says so in the user's language.
TEST_F(WidgetOnline, AKeyHeaderThatCouldReshapeTheRequestIsRefusedInTheUsersLanguage) {
  using L = state::UiLang;
  struct Case {
    std::string auth;
    Json header;
    L lang;
    const char* error;
  };
  const Case cases[] = {
      {"evil.example", "Host", L::kEnglish, "A widget can't set the header Host"},
      {"evil.example", "host", L::kSpanish, "Un widget no puede fijar la cabecera host"},
      {"0", "Content-Length", L::kFrench, "Un widget ne peut pas définir l'en-tête Content-Length"},
      {"chunked", "TRANSFER-ENCODING", L::kEnglish, "A widget can't set the header TRANSFER-ENCODING"},
      {"close", "Connection", L::kSpanish, "Un widget no puede fijar la cabecera Connection"},
      {"k\r\nX-Evil: 1", nullptr, L::kSpanish, "La clave de la cabecera Authorization tiene un salto de línea"},
      {"k\nHost: evil.example", "X-Api-Key", L::kFrench, "La clé de l'en-tête X-Api-Key contient un saut de ligne"},
      {std::string("k\0", 2), nullptr, L::kEnglish, "The key for the header Authorization holds a NUL character"},
      {std::string("a\0b", 3), "X-Api-Key", L::kSpanish, "La clave de la cabecera X-Api-Key tiene un carácter NUL"},
      {std::string("\0\r\n", 3), nullptr, L::kFrench, "La clé de l'en-tête Authorization contient un caractère NUL"},
      {"k", "X-A\r\nX-Evil", L::kEnglish, "The key's header name isn't valid"},
      {"k", "X Api Key", L::kSpanish, "El nombre de la cabecera de la clave no es válido"},
      {"k", "", L::kFrench, "Le nom de l'en-tête de la clé n'est pas valide"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header.dump() + " " + c.error);
    state::set_ui_lang(c.lang);
    auto r = fetch("https://api.github.com/x", c.auth, c.header);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_TRUE(fake->requests().empty());
}

TEST_F(WidgetOnline, UsageIsAskedWithTheLoginAndItsTwoWindowsAreAnswered) {
  clock.set_system(std::chrono::system_clock::time_point(1'800'000'000'000ms));
  fake->answer("/api/oauth/usage", 200,
               R"({"seven_day":{"utilization":41,"resets_at":"2027-01-01T00:00:00Z"},"five_hour":{"utilization":12.5},"extra":1})");
  login(login_json("1800000060000", R"({"tier":"max","b":[1]})"));
  auto r = usage();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(base::to_json(*r),
            R"({"five":{"utilization":12.5},"sub":{"b":[1],"tier":"max"},"week":{"resets_at":"2027-01-01T00:00:00Z","utilization":41}})");
  const auto req = fake->requests().back();
  EXPECT_EQ(req.headers.at("host"), widgets::kUsageHost);
  EXPECT_EQ(req.headers.at("authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(req.headers.at("anthropic-beta"), "oauth-2025-04-20");
  EXPECT_EQ(req.headers.at("user-agent"), "Quillbeam");

  fake->answer("/api/oauth/usage", 200, R"({"five_hour":{"utilization":3}})");
  login(login_json("", "7"));
  EXPECT_EQ(base::to_json(*usage()), R"({"five":{"utilization":3},"sub":7,"week":null})");
}

TEST_F(WidgetOnline, UsageWithoutAValidLoginSendsNothing) {
  clock.set_system(std::chrono::system_clock::time_point(1'800'000'000'000ms));
  EXPECT_EQ(usage().error(), "no_login");
  for (const char* text : {"not json", "{}", R"({"claudeAiOauth":{}})", R"({"claudeAiOauth":{"accessToken":5}})"}) {
    login(text);
    EXPECT_EQ(usage().error(), "no_login") << text;
  }
  login(login_json("1799999940000"));  // a minute ago
  EXPECT_EQ(usage().error(), "expired");
  EXPECT_TRUE(fake->requests().empty());

  // No expiry known: the request is sent, and a refusal is its status alone.
  fake->answer("/api/oauth/usage", 401, R"({"error":"bad token )" + std::string(kToken) + "\"}");
  for (const char* expires : {"", "0", "-5", "\"soon\"", "1.5e12", "1800000000000", "99999999999999999999"}) {
    login(login_json(expires));
    auto r = usage();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "HTTP 401") << expires;
  }
  EXPECT_EQ(fake->requests().size(), 7u);
}

TEST_F(WidgetOnline, ALoginFilePastOneMebibyteIsRefusedUnreadAndLeftAsItIs) {
  clock.set_system(std::chrono::system_clock::time_point(1'800'000'000'000ms));
  fake->answer("/api/oauth/usage", 200, R"({"five_hour":{"utilization":3}})");
  const std::string valid = login_json("");
  const auto path = *sim->files().known_folder(platform::KnownFolder::kProfile) / ".claude" / ".credentials.json";
  // Trailing white space keeps the file valid JSON whatever its size.
  login(valid + std::string((1u << 20) - valid.size(), ' '));
  EXPECT_TRUE(usage().ok()) << "a file of exactly 1 MiB is read";
  EXPECT_EQ(fake->requests().size(), 1u);

  login(valid + std::string((1u << 20) - valid.size() + 1, ' '));
  state::set_ui_lang(state::UiLang::kSpanish);
  EXPECT_EQ(usage().error(),
            "El archivo de inicio de sesión de Claude Code ocupa más de 1 MiB y no se ha leído (se ha dejado como estaba)");
  state::set_ui_lang(state::UiLang::kEnglish);
  EXPECT_EQ(fake->requests().size(), 1u) << "nothing sent";
  EXPECT_EQ(std::filesystem::file_size(path), (1u << 20) + 1);
}

TEST_F(WidgetOnline, AServiceOutOfReachIsSaidSoWithoutTheClientsText) {
  clock.set_system(std::chrono::system_clock::time_point(1'800'000'000'000ms));
  login(login_json(""));
  fake.reset();  // nothing listens on its port any more
  EXPECT_EQ(fetch("https://api.github.com/users/x").error(), widgets::kOffline);
  EXPECT_EQ(usage().error(), widgets::kOffline);
}

TEST(ClaudeUsageHome, TheProfileVariableComesFirstThenHome) {
  test_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "h" / ".claude");
  std::ofstream(dir.path() / "h" / ".claude" / ".credentials.json") << "{}";
  const net::Client client;
  const std::string home = (dir.path() / "h").string();
  struct Case {
    std::optional<std::string> profile, home;
    const char* error;
  };
  // With a readable folder the login is read and found wanting; without one, nothing is read.
  const Case cases[] = {
      {home, std::nullopt, "no_login"},
      {std::nullopt, home, "no_login"},
      {std::string("\xff\xfe"), home, "no_login"},
      {std::nullopt, std::nullopt, "no_login"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> asked;
    auto env = [&](const char* name) -> std::optional<std::string> {
      asked.push_back(name);
      return std::string(name) == "USERPROFILE" ? c.profile : c.home;
    };
    EXPECT_EQ(widgets::claude_usage(client, env, 0).error(), c.error);
    EXPECT_EQ(asked.front(), "USERPROFILE");
    EXPECT_EQ(asked.size(), c.profile && c.profile != std::string("\xff\xfe") ? 1u : 2u);
  }
}
