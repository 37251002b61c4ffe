#include "shell/web/server.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <algorithm>
#include <array>
#include <limits>
#include <deque>
#include <list>
#include <mutex>
#include <optional>

namespace shell::web {
namespace beast = boost::beast;
namespace asio = boost::asio;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

StringResponse text_response(const Request& req, http::status status, std::string body, std::string content_type) {
  StringResponse res{status, req.version()};
  res.set(http::field::content_type, content_type);
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(req.keep_alive());
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

namespace {

std::atomic<std::uint64_t> g_next_connection{1};

class WsSession final : public WsConnection, public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(tcp::socket socket, std::shared_ptr<WsHandler> handler)
      : ws_(std::move(socket)), handler_(std::move(handler)), id_(g_next_connection++) {}

  std::uint64_t id() const override { return id_; }

  void start(Request req) {
    // Pages run on this machine, and a page that ends closes its socket, so a connection is
    // never timed out for being quiet. The stream's keep-alive pings would also be written past
    // the frames written here (see write()), into the middle of a large one.
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.read_message_max(0);  // sizes are checked as the message arrives, see read()
    beast::error_code blocking;
    socket().non_blocking(true, blocking);
    offer_first_ = !blocking;  // a blocking socket would stall the loop on a page that is not reading
    auto self = shared_from_this();
    ws_.async_accept(req, [self](beast::error_code ec) {
      if (ec) return;
      self->open_ = true;
      if (self->handler_->on_open) self->handler_->on_open(self);
      self->read();
    });
  }

  void send(std::string text) override { send_shared(std::make_shared<const std::string>(std::move(text))); }

  // Dispatched rather than posted: called on the server's thread while the connection's strand
  // is idle (an event fanned out to many pages, say), the message is written at once, without a
  // wake-up of the loop for each page; from any other thread it waits in the strand as before.
  void send_shared(std::shared_ptr<const std::string> text) override {
    asio::dispatch(ws_.get_executor(), [self = shared_from_this(), msg = std::move(text)]() mutable {
      if (self->closed_) return;
      self->queued_bytes_ += msg->size();
      if (self->queued_bytes_ > self->handler_->max_queued_bytes) {
        self->do_close(websocket::close_code::policy_error, "the page is not reading its messages");
        return;
      }
      self->queue_.push_back(std::move(msg));
      if (!self->writing_ && self->open_) self->write();
    });
  }

  void close(std::uint16_t code, std::string reason) override {
    auto self = shared_from_this();
    asio::post(ws_.get_executor(), [self, code, reason = std::move(reason)] { self->do_close(code, reason); });
  }

 private:
  // Reads piece by piece so that an oversized message is drained and dropped without tearing
  // the connection down: the page gets a clear answer and stays connected.
  void read() {
    auto self = shared_from_this();
    ws_.async_read_some(buffer_, 64 * 1024, [self](beast::error_code ec, std::size_t) {
      if (ec) return self->finish();
      auto& h = *self->handler_;
      if (!self->oversized_ && self->buffer_.size() > h.max_message) {
        self->oversized_ = true;
        self->prefix_ = beast::buffers_to_string(self->buffer_.data()).substr(0, 256);
      }
      if (self->oversized_) self->buffer_.consume(self->buffer_.size());
      if (self->ws_.is_message_done()) {
        if (self->oversized_) {
          self->oversized_ = false;
          if (h.on_oversize) h.on_oversize(self, std::move(self->prefix_));
        } else {
          std::string msg = beast::buffers_to_string(self->buffer_.data());
          self->buffer_.consume(self->buffer_.size());
          if (h.on_message) h.on_message(self, std::move(msg));
        }
      }
      self->read();
    });
  }

  // Messages go out as text frames written here rather than by the WebSocket stream, which
  // moves at most 64 KiB per send: a larger message then took two sends and two wake-ups of the
  // page. The text itself is shared by every page it goes to. Only close frames are written by
  // the stream, never while a message is on its way.
  //
  // Each frame, header and text together, is first offered to the socket at once; only what the
  // socket does not take then goes out asynchronously, held in writing_ until it is written.
  void write() {
    while (!queue_.empty()) {
      writing_ = std::move(queue_.front());
      queue_.pop_front();
      const std::size_t header = text_frame_header(writing_->size(), header_);
      const std::array<asio::const_buffer, 2> frame{asio::buffer(header_, header), asio::buffer(*writing_)};
      beast::error_code ec = asio::error::would_block;
      // A failure is left to the asynchronous write, which reports it from the loop.
      const std::size_t sent = offer_first_ ? socket().write_some(frame, ec) : 0;
      if (ec || sent < header + writing_->size()) return write_rest(frame, ec ? 0 : sent);
      queued_bytes_ -= writing_->size();
      writing_.reset();
    }
  }

  void write_rest(const std::array<asio::const_buffer, 2>& frame, std::size_t sent) {
    const std::size_t in_header = std::min(sent, frame[0].size());
    const std::array<asio::const_buffer, 2> rest{frame[0] + in_header, frame[1] + (sent - in_header)};
    auto whole = [](const beast::error_code& ec, std::size_t) -> std::size_t {
      return ec ? 0 : std::numeric_limits<std::size_t>::max();
    };
    asio::async_write(socket(), rest, whole, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->queued_bytes_ -= self->writing_->size();
      self->writing_.reset();
      if (ec) return self->finish();
      if (self->close_reason_) return self->send_close();
      self->write();
    });
  }

  tcp::socket& socket() { return ws_.next_layer().socket(); }

  // The header of a final, unmasked text frame of `n` bytes; returns its length.
  static std::size_t text_frame_header(std::size_t n, unsigned char (&h)[10]) {
    h[0] = 0x81;
    if (n < 126) {
      h[1] = static_cast<unsigned char>(n);
      return 2;
    }
    const int bytes = n <= 0xFFFF ? 2 : 8;
    h[1] = bytes == 2 ? 126 : 127;
    for (int i = 0; i < bytes; ++i) h[1 + bytes - i] = static_cast<unsigned char>(n >> (8 * i));
    return 2 + static_cast<std::size_t>(bytes);
  }

  // Messages not yet begun are dropped; the close frame follows the one on its way.
  void do_close(std::uint16_t code, const std::string& reason) {
    if (closed_) return;
    closed_ = true;
    queue_.clear();
    queued_bytes_ = writing_ ? writing_->size() : 0;
    if (!open_) return;
    close_reason_ = websocket::close_reason{static_cast<websocket::close_code>(code), reason};
    if (!writing_) send_close();
  }

  void send_close() {
    ws_.async_close(*close_reason_, [self = shared_from_this()](beast::error_code) { self->finish(); });
  }

  void finish() {
    closed_ = true;
    if (finished_) return;
    finished_ = true;
    if (handler_->on_close) handler_->on_close(shared_from_this());
  }

  websocket::stream<beast::tcp_stream> ws_;
  std::shared_ptr<WsHandler> handler_;
  beast::flat_buffer buffer_;
  std::deque<std::shared_ptr<const std::string>> queue_;
  std::shared_ptr<const std::string> writing_;           // the message on its way, out of queue_
  unsigned char header_[10] = {};                        // its frame header
  std::optional<websocket::close_reason> close_reason_;  // a close asked for, sent after writing_
  std::size_t queued_bytes_ = 0;
  bool offer_first_ = false;  // the socket does not block, so write() may offer it each frame
  bool oversized_ = false;
  std::string prefix_;
  std::uint64_t id_;
  bool open_ = false;
  bool closed_ = false;
  bool finished_ = false;
};

class HttpSession;

// What the sessions of one server share: the routes, the limits and the connections not yet
// admitted, oldest first.
struct Shared {
  Shared(Routes r, ServerLimits l) : routes(std::move(r)), limits(l) {}
  const Routes routes;
  const ServerLimits limits;

  using Slot = std::list<std::weak_ptr<HttpSession>>::iterator;
  std::mutex mu;
  std::list<std::weak_ptr<HttpSession>> waiting;

  // Counts a new connection as not admitted; returns the oldest one to close when there are
  // too many.
  std::shared_ptr<HttpSession> enter(const std::shared_ptr<HttpSession>& session);
  void leave(HttpSession& session);
};

class HttpSession final : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, std::shared_ptr<Shared> shared)
      : stream_(std::move(socket)), shared_(std::move(shared)), admitted_(!shared_->routes.admits) {}
  ~HttpSession() { shared_->leave(*this); }

  void start() {
    if (!admitted_)
      if (auto oldest = shared_->enter(shared_from_this())) oldest->close_soon();
    read();
  }

  // Closes the connection from any thread.
  void close_soon() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->stream_.close(); });
  }

 private:
  friend struct Shared;

  std::chrono::milliseconds idle() const {
    return admitted_ ? shared_->limits.admitted_idle : shared_->limits.unadmitted_idle;
  }

  void read() {
    parser_.emplace();
    parser_->body_limit(shared_->limits.max_request_body);
    stream_.expires_after(idle());
    auto self = shared_from_this();
    http::async_read(stream_, buffer_, *parser_, [self](beast::error_code ec, std::size_t) {
      if (ec == http::error::body_limit) {
        Request req;
        req.version(11);
        return self->write(Response{text_response(req, http::status::payload_too_large, "request too large")}, true);
      }
      if (ec) return self->shutdown();
      self->handle(self->parser_->release());
    });
  }

  void handle(Request req) {
    if (!admitted_ && shared_->routes.admits(req)) {
      admitted_ = true;
      shared_->leave(*this);
    }
    const Routes& routes = shared_->routes;
    if (websocket::is_upgrade(req)) {
      std::any user;
      std::shared_ptr<WsHandler> handler = routes.upgrade ? routes.upgrade(req, user) : nullptr;
      if (!handler) return write(Response{text_response(req, http::status::forbidden, "forbidden")}, true);
      stream_.expires_never();
      auto ws = std::make_shared<WsSession>(stream_.release_socket(), std::move(handler));
      ws->user = std::move(user);
      ws->start(std::move(req));
      return;
    }
    Response res = routes.http ? routes.http(req) : Response{text_response(req, http::status::not_found, "not found")};
    const bool close = !req.keep_alive();
    write(std::move(res), close);
  }

  void write(Response res, bool close) {
    auto self = shared_from_this();
    auto holder = std::make_shared<Response>(std::move(res));
    stream_.expires_after(idle());
    std::visit(
        [&](auto& msg) {
          http::async_write(stream_, msg, [self, holder, close](beast::error_code ec, std::size_t) {
            if (ec || close) return self->shutdown();
            self->read();
          });
        },
        *holder);
  }

  void shutdown() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::shared_ptr<Shared> shared_;
  bool admitted_;                     // on the session's strand
  std::optional<Shared::Slot> slot_;  // under shared_->mu
};

std::shared_ptr<HttpSession> Shared::enter(const std::shared_ptr<HttpSession>& session) {
  std::lock_guard lock(mu);
  std::shared_ptr<HttpSession> oldest;
  while (!oldest && !waiting.empty() && waiting.size() >= std::max<std::size_t>(limits.max_unadmitted, 1)) {
    oldest = waiting.front().lock();  // empty when that session is ending anyway
    if (oldest) oldest->slot_.reset();
    waiting.pop_front();
  }
  waiting.push_back(session);
  session->slot_ = std::prev(waiting.end());
  return oldest;
}

void Shared::leave(HttpSession& session) {
  std::lock_guard lock(mu);
  if (!session.slot_) return;
  waiting.erase(*session.slot_);
  session.slot_.reset();
}

}  // namespace

struct Server::Listener : std::enable_shared_from_this<Listener> {
  Listener(asio::io_context& context, std::shared_ptr<Shared> sessions)
      : io(context), acceptor(asio::make_strand(context)), retry(acceptor.get_executor()), shared(std::move(sessions)) {}

  void accept() {
    acceptor.async_accept(asio::make_strand(io), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
      if (!self->acceptor.is_open()) return;  // stopped
      if (ec) {
        // Out of descriptors, or another failure that passes: accept again a little later.
        self->retry.expires_after(self->shared->limits.accept_retry);
        self->retry.async_wait([self](beast::error_code) {
          if (self->acceptor.is_open()) self->accept();
        });
        return;
      }
      socket.set_option(tcp::no_delay(true), ec);
      std::make_shared<HttpSession>(std::move(socket), self->shared)->start();
      self->accept();
    });
  }

  asio::io_context& io;
  tcp::acceptor acceptor;
  asio::steady_timer retry;
  std::shared_ptr<Shared> shared;
};

Server::~Server() { stop(); }

base::Result<std::unique_ptr<Server>> Server::listen(asio::io_context& io, std::uint16_t port, Routes routes,
                                                     ServerLimits limits) {
  auto listener = std::make_shared<Listener>(io, std::make_shared<Shared>(std::move(routes), limits));
  std::unique_ptr<Server> s(new Server(listener));
  beast::error_code ec;
  const tcp::endpoint ep{asio::ip::make_address("127.0.0.1"), port};
  auto& acceptor = listener->acceptor;
  acceptor.open(ep.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(ep, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return base::err("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
  s->port_ = acceptor.local_endpoint().port();
  listener->accept();
  return s;
}

void Server::stop() {
  beast::error_code ec;
  listener_->acceptor.close(ec);
  listener_->retry.cancel();
}

}  // namespace shell::web
