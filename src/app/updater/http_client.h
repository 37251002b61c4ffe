// The one HTTPS client of the program: GET only, TLS verified, time limits and a size cap on
// every transfer, no redirects unless the caller asks.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/result.h"

namespace app::http {

struct Request {
  std::string url;  // https:// only
  std::vector<std::string> headers;  // "Name: value"
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds total_timeout{30'000};
  // A transfer slower than `low_speed_bytes` per second for `low_speed_time` is abandoned.
  std::uint32_t low_speed_bytes = 1024;
  std::chrono::seconds low_speed_time{30};
  std::uint64_t max_bytes = 1 << 20;  // the body is refused beyond this
  bool follow_redirects = false;       // to https:// addresses only, at most 5
  // After every chunk: bytes so far and the announced total, when there is one.
  std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)> on_chunk;
  std::stop_token stop;  // abandons the transfer
};

struct Response {
  long status = 0;
  std::string body;
};

// Points the client at loopback fakes in tests: "host:port:127.0.0.1:port" entries (curl's
// connect-to form, which keeps the host name for TLS) and a CA file to trust instead of the
// system's.
struct TestHooks {
  std::vector<std::string> connect_to;
  std::optional<std::filesystem::path> ca_file;
  std::vector<std::string> library;  // the HTTP library's file names to try instead of the system's
};

struct CurlLibrary;

// The HTTP library is loaded at the first transfer, not with the program: the first check for
// updates comes long after start-up, and the library with its TLS stack is a large part of
// what a process loads. Thread-safe.
class Client {
 public:
  explicit Client(TestHooks hooks = {});
  ~Client();

  // The body of a 2xx answer; any other status is the error "HTTP <status>". When the library
  // cannot be loaded, the error says so and why.
  base::Result<Response> get(const Request& request) const;

 private:
  base::Result<std::shared_ptr<const CurlLibrary>> library() const;

  TestHooks hooks_;
  mutable std::mutex mu_;
  mutable std::shared_ptr<const CurlLibrary> curl_;
};

}  // namespace app::http
