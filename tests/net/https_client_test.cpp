/*
 * Drives net::Client against a fake HTTPS server that each test starts afresh with newly made
 * certificates. Requests name a made-up host, while the client's hooks lead the connection to the
 * fake and supply the authority to trust. A test sets the fake's answers by path, sends, then
 * reads back what arrived. Failures are judged by their text and by their net::Failure kind.
 */
#include <gtest/gtest.h>

#include "net/https_client.h"
#include "test_support/fake_https.h"
#include "test_support/temp_dir.h"

namespace {
using namespace std::chrono_literals;
using test_support::FakeHttps;

constexpr const char* kHost = "api.service.example";

class HttpsClient : public ::testing::Test {
 protected:
  // The certificates come first because the server starts with them. A failed ASSERT here makes
  // gtest skip the test body, so no test dereferences an empty fake_.
  void SetUp() override {
    auto certs = test_support::make_test_certificates(dir_.path(), {kHost});
    ASSERT_TRUE(certs.ok()) << certs.error();
    certs_ = *certs;
    auto server = FakeHttps::start(certs_);
    ASSERT_TRUE(server.ok()) << server.error();
    fake_ = std::move(*server);
  }
  // Only the connection is redirected: the URL keeps kHost, the name the certificate was made for.
  net::TestHooks hooks() const {
    net::TestHooks h;
    h.connect_to = {fake_->connect_to(kHost)};
    h.ca_file = certs_.ca;
    return h;
  }
  static net::Request at(const std::string& target) {
    net::Request r;
    r.url = std::string("https://") + kHost + target;
    return r;
  }

  // Members are destroyed in reverse order, so the server goes before the folder its certificates
  // were made in.
  test_support::TempDir dir_;
  test_support::TestCertificates certs_;
  std::unique_ptr<FakeHttps> fake_;
};

TEST_F(HttpsClient, AGetAndAPostReachTheNamedHostWithTheirHeadersAndBody) {
  const net::Client client(hooks());
  fake_->answer("/v1/things?x=1", 200, R"({"ok":true})");
  auto get = at("/v1/things?x=1");
  // An empty value is a case of its own: curl takes "Name:" with nothing after it as an order to
  // drop the header.
  get.headers = {{"Authorization", "Bearer k-1"}, {"X-Empty", ""}};
  auto got = client.send(get);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, R"({"ok":true})");

  fake_->answer("/v1/ask", 201, "made");
  auto post = at("/v1/ask");
  post.body = net::Body{"application/json", std::string(3000, 'q')};  // past curl's size for "Expect"
  got = client.send(post);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got->status, 201);

  const auto seen = fake_->requests();
  ASSERT_EQ(seen.size(), 2u);
  // Neither request sets a method: the one with a body goes out as POST, the other as GET.
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[1].method, "POST");
  for (const auto& r : seen) {
    EXPECT_EQ(r.headers.at("host"), kHost);
    EXPECT_EQ(r.headers.at("user-agent"), "Quillbeam");
    EXPECT_EQ(r.headers.at("accept"), "*/*");
    // With "Expect: 100-continue" a client holds its body back until the server agrees or a wait
    // runs out.
    EXPECT_FALSE(r.headers.contains("expect"));
  }
  EXPECT_EQ(seen[0].headers.at("authorization"), "Bearer k-1");
  EXPECT_EQ(seen[0].headers.at("x-empty"), "");
  EXPECT_TRUE(seen[0].body.empty());
  EXPECT_EQ(seen[1].headers.at("content-type"), "application/json");
  EXPECT_EQ(seen[1].body, std::string(3000, 'q'));
}

TEST_F(HttpsClient, FailuresAreTheirOwnTexts) {
  fake_->answer("/missing", 404, "gone");
  // /there has an answer too, so a client that followed the redirect would succeed and fail this
  // case.
  fake_->route("/moved", {302, "", false, std::string("https://") + kHost + "/there"});
  fake_->answer("/there", 200, "arrived");
  fake_->answer("/big", 200, std::string(2000, 'b'));
  // Sent in chunks, the body announces no length, so the cap of 1000 has to be noticed while the
  // 2000 bytes arrive.
  fake_->route("/big-chunked", {200, std::string(2000, 'b'), true});
  struct Case {
    const char* what;
    net::Request request;
    net::TestHooks hooks;
    std::string error;  // the whole text, or its start when it ends in "..."
    net::Failure kind;
  };
  auto capped = [](net::Request r) {
    r.max_bytes = 1000;
    return r;
  };
  auto with_header = [](net::Request r, net::Header h) {
    r.headers.push_back(std::move(h));
    return r;
  };
  net::TestHooks untrusted = hooks(), closed = hooks();
  // Made for the same host name, so the signing authority is what sets it apart from the server's.
  auto stranger = test_support::make_test_certificates(dir_.path() / "other", {kHost});
  ASSERT_TRUE(stranger.ok()) << stranger.error();
  untrusted.ca_file = stranger->ca;  // not the authority that signed the server's
  // Sends port 443 of the host to port 1 of this machine, where no server is expected.
  closed.connect_to = {std::string(kHost) + ":443:127.0.0.1:1"};
  const Case cases[] = {
      {"404", at("/missing"), hooks(), "HTTP 404", net::Failure::kStatus},
      {"a redirect is not followed", at("/moved"), hooks(), "HTTP 302", net::Failure::kStatus},
      {"over the cap", capped(at("/big")), hooks(), "the answer is larger than 1000 bytes", net::Failure::kTooLarge},
      {"over the cap, no length", capped(at("/big-chunked")), hooks(), "the answer is larger than 1000 bytes",
       net::Failure::kTooLarge},
      {"an authority not trusted", at("/missing"), untrusted, "SSL certificate problem...", net::Failure::kInsecure},
      {"nobody listening", at("/missing"), closed, "Failed to connect to...", net::Failure::kUnreachable},
      {"plain http", net::Request{.url = "http://api.service.example/missing"}, hooks(), "only https:// addresses are fetched",
       net::Failure::kNotSent},
      {"a header value with a line break", with_header(at("/missing"), {"Authorization", "k\r\nX-Evil: 1"}), hooks(),
       "the request header Authorization holds a line break", net::Failure::kNotSent},
      {"a header value with a NUL", with_header(at("/missing"), {"Authorization", std::string("k\0x", 3)}), hooks(),
       "the request header Authorization holds a NUL", net::Failure::kNotSent},
      {"a header name with a colon", with_header(at("/missing"), {"X-A: b", "c"}), hooks(), "a request header name is not valid",
       net::Failure::kNotSent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    net::Failure kind{};
    const auto r = net::Client(c.hooks).send(c.request, &kind);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(kind, c.kind);
    // The three dots are cut off and rfind from position 0 tests for a prefix, so the rest of the
    // message, which can vary, is not compared.
    if (c.error.ends_with("..."))
      EXPECT_EQ(r.error().rfind(c.error.substr(0, c.error.size() - 3), 0), 0u) << r.error();
    else
      EXPECT_EQ(r.error(), c.error);
  }
  // Many cases ask for /missing, yet it is listed once, for the 404: the others fail before a
  // request gets through.
  EXPECT_EQ(fake_->hits(), (std::vector<std::string>{"/missing", "/moved", "/big", "/big-chunked"}))
      << "the refused requests are never sent, the redirect not followed";

  auto follow = at("/moved");
  follow.follow_redirects = true;
  const auto followed = net::Client(hooks()).send(follow);
  ASSERT_TRUE(followed.ok()) << followed.error();
  EXPECT_EQ(followed->body, "arrived") << "only when the caller asks";
}

TEST_F(HttpsClient, AServiceThatNeverAnswersEndsAtTheTimeLimit) {
  fake_->hang(true);
  auto r = at("/slow");
  r.total_timeout = 300ms;
  net::Failure kind{};
  const auto got = net::Client(hooks()).send(r, &kind);
  ASSERT_FALSE(got.ok());
  // The elapsed milliseconds follow in the text and vary from run to run, so only the start is
  // compared.
  EXPECT_EQ(got.error().rfind("Operation timed out after", 0), 0u) << got.error();
  EXPECT_EQ(kind, net::Failure::kTimedOut);
}

}  // namespace
