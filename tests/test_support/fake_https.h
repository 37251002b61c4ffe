// A small HTTPS server on 127.0.0.1 standing in for outside services, with a throwaway
// certificate authority and server certificate made by openssl when the test runs. The client
// reaches it through its test hooks: curl's connect-to entries for the real host names and the
// CA file.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"

namespace test_support {

struct TestCertificates {
  std::filesystem::path ca;    // the authority to trust
  std::filesystem::path cert;  // the server's, signed by it
  std::filesystem::path key;
};

// An authority and a server certificate for every name in `hosts`, valid for a day, in `dir`.
base::Result<TestCertificates> make_test_certificates(const std::filesystem::path& dir,
                                                      const std::vector<std::string>& hosts);

struct SeenRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

class FakeHttps {
 public:
  struct Route {
    int status = 200;
    std::string body;
    bool chunked = false;  // no Content-Length
    std::string location;  // for a redirect
    // Above zero: the whole response is sent one byte at a time, this long apart, each such
    // connection on a thread of its own, so that many are served at once.
    std::chrono::milliseconds byte_every{0};
  };

  static base::Result<std::unique_ptr<FakeHttps>> start(const TestCertificates& certificates);
  ~FakeHttps();
  FakeHttps(const FakeHttps&) = delete;
  FakeHttps& operator=(const FakeHttps&) = delete;

  std::uint16_t port() const { return port_; }
  // The connect-to entry that sends `host`'s HTTPS requests here.
  std::string connect_to(const std::string& host) const;
  void route(const std::string& target, Route r);
  void answer(const std::string& target, int status, std::string body) { route(target, {status, std::move(body)}); }
  // Requests are read and never answered; each connection is held until the client gives up.
  void hang(bool on) { hang_ = on; }
  // The targets asked for, in order, and the whole requests.
  std::vector<std::string> hits();
  std::vector<SeenRequest> requests();

 private:
  struct Impl;
  FakeHttps() = default;
  void serve();

  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
  std::atomic<bool> hang_{false};
  std::mutex mu_;
  std::map<std::string, Route> routes_;
  std::vector<SeenRequest> requests_;
  std::thread thread_;
  std::mutex trickle_mu_;
  std::condition_variable stopped_;  // wakes the trickling connections at the end
  std::vector<std::thread> trickles_;
};

}  // namespace test_support
