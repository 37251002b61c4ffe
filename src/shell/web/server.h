// A small HTTP + WebSocket server on one io_context (Boost.Beast). It knows nothing of pages:
// the owner routes each request and each WebSocket upgrade.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "base/result.h"
#include "shell/web/file_range_body.h"

namespace shell::web {

namespace http = boost::beast::http;
using Request = http::request<http::string_body>;
using StringResponse = http::response<http::string_body>;
using FileResponse = http::response<FileRangeBody>;
using Response = std::variant<StringResponse, FileResponse>;

StringResponse text_response(const Request& req, http::status status, std::string body,
                             std::string content_type = "text/plain; charset=utf-8");

class WsConnection;
using WsPtr = std::shared_ptr<WsConnection>;

struct WsHandler {
  std::function<void(const WsPtr&)> on_open;
  std::function<void(const WsPtr&, std::string message)> on_message;
  std::function<void(const WsPtr&)> on_close;
  // A message over max_message is read to its end and dropped; this gets its first bytes.
  std::function<void(const WsPtr&, std::string prefix)> on_oversize;
  std::size_t max_message = 1 << 20;
  std::size_t max_queued_bytes = 64u << 20;  // a page that stops reading is dropped past this
};

// One accepted WebSocket. send/close may be called from any thread; handlers run on the
// server's io_context.
class WsConnection {
 public:
  virtual ~WsConnection() = default;
  virtual std::uint64_t id() const = 0;
  virtual void send(std::string text) = 0;
  // The same text to many connections without a copy for each.
  virtual void send_shared(std::shared_ptr<const std::string> text) = 0;
  virtual void close(std::uint16_t code, std::string reason) = 0;
  // Connection-local data owned by the route; touch it only on the server's io_context.
  std::any user;
};

struct Routes {
  std::function<Response(const Request&)> http;
  // Returns the handler for an upgrade, or nullptr to refuse it with 403.
  std::function<std::shared_ptr<WsHandler>(const Request&, std::any& user)> upgrade;
  // True when a request shows its sender may use the server (it carries a secret the owner
  // gave out). A connection stays under the limits for unadmitted ones until it sends one;
  // unset, every connection is admitted.
  std::function<bool(const Request&)> admits;
};

// What one server allows its connections. Any local program may connect, so a connection that
// has shown no secret gets little time and few places; a flood then closes its own connections,
// never the pages'.
struct ServerLimits {
  std::size_t max_request_body = 2u << 20;  // larger bodies are answered 413
  // Open connections that have not been admitted; a new one past this closes the oldest.
  std::size_t max_unadmitted = 64;
  // The time a connection not yet admitted has to send each request.
  std::chrono::milliseconds unadmitted_idle{10'000};
  // The time an admitted connection has for each request and its response.
  std::chrono::milliseconds admitted_idle{60'000};
  // The pause before accepting again after accepting failed (out of descriptors, say).
  std::chrono::milliseconds accept_retry{50};
};

class Server {
 public:
  // Binds 127.0.0.1:port (0 picks a free port). The io_context may run on several threads.
  static base::Result<std::unique_ptr<Server>> listen(boost::asio::io_context& io, std::uint16_t port, Routes routes,
                                                      ServerLimits limits = {});
  ~Server();
  std::uint16_t port() const { return port_; }
  // Stops accepting; call it where the io_context does not run, or on it.
  void stop();

 private:
  struct Listener;
  explicit Server(std::shared_ptr<Listener> listener) : listener_(std::move(listener)) {}

  std::shared_ptr<Listener> listener_;
  std::uint16_t port_ = 0;
};

}  // namespace shell::web
