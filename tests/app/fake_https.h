// A small HTTPS server on 127.0.0.1 for the updater tests, with a throwaway certificate made by
// openssl when the test runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"

namespace app_test {

struct Certificate {
  std::filesystem::path cert;
  std::filesystem::path key;
};

// A self-signed certificate for `host`, valid for a day, in `dir`.
base::Result<Certificate> make_certificate(const std::filesystem::path& dir, const std::string& host);

class FakeHttps {
 public:
  struct Route {
    int status = 200;
    std::string body;
    bool chunked = false;  // no Content-Length
    std::string location;  // for a redirect
  };

  static base::Result<std::unique_ptr<FakeHttps>> start(const Certificate& certificate);
  ~FakeHttps();

  std::uint16_t port() const { return port_; }
  void route(const std::string& target, Route r);
  // The targets asked for, in order.
  std::vector<std::string> hits();

 private:
  struct Impl;
  FakeHttps() = default;
  void serve();

  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
  std::mutex mu_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> hits_;
  std::thread thread_;
};

}  // namespace app_test
