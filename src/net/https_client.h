// The one HTTPS client of the program, on libcurl: a fresh handle per request, TLS verified,
// an overall and a connect time limit, a size cap on the answer, no redirects unless the caller
// asks, and every failure an error text.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "net/curl_library.h"

namespace net {

struct Header {
  std::string name;
  std::string value;
};

// A header's name must be an HTTP token, and its value may hold no line break or NUL, which would
// end the header line and start another.
bool valid_header_name(std::string_view name);
bool valid_header_value(std::string_view value);
// Of a value that is not valid: whether a NUL is what spoils it (else a line break does).
bool header_value_has_nul(std::string_view value);

struct Body {
  std::string content_type;  // "application/json"
  std::string bytes;
};

struct Request {
  std::string url;  // https:// only
  // Sent as given, besides User-Agent "Quillbeam" and curl's Accept "*/*".
  std::vector<Header> headers;
  std::optional<Body> body;  // a POST with this body; a GET without
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds total_timeout{30'000};
  // A transfer slower than `low_speed_bytes` per second for `low_speed_time` is abandoned.
  std::uint32_t low_speed_bytes = 1024;
  std::chrono::seconds low_speed_time{30};
  std::uint64_t max_bytes = 1 << 20;  // the answer is refused beyond this
  bool follow_redirects = false;       // to https:// addresses only, at most 5
  // After every chunk: bytes so far and the announced total, when there is one.
  std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)> on_chunk;
  std::stop_token stop;  // abandons the transfer
};

struct Response {
  long status = 0;
  std::string body;
};

// Set by tests only, to point the client at loopback fakes: "host:443:127.0.0.1:port" entries
// (curl's connect-to form, which keeps the host name for TLS and the Host header), a CA file to
// trust instead of the system's, and the library's file names to try instead of the system's.
struct TestHooks {
  std::vector<std::string> connect_to;
  std::optional<std::filesystem::path> ca_file;
  std::vector<std::string> library;
};

// What kind of failure ended a request, for callers that tell the user why in their own words.
enum class Failure {
  kNotSent,      // refused before sending: not https, a header that is not valid, no library
  kStatus,       // the service answered with a status that is not a success
  kUnreachable,  // no connection: the name did not resolve, the connection was refused or dropped
  kTimedOut,     // a time limit ran out
  kInsecure,     // the secure connection failed: TLS or the service's certificate
  kTooLarge,     // the answer is larger than the request allows
  kOther,        // the transfer cancelled, anything else
};

// Thread-safe; the library is loaded at the first request.
class Client {
 public:
  explicit Client(TestHooks hooks = {});

  // The answer of a 2xx status; any other status is the error "HTTP <status>". Transport
  // failures are curl's own texts; when the library cannot be loaded, the error says so and why.
  // On failure, `failure` (when given) is set to its kind.
  base::Result<Response> send(const Request& request, Failure* failure = nullptr) const;

 private:
  TestHooks hooks_;
  LazyCurl curl_;
};

}  // namespace net
