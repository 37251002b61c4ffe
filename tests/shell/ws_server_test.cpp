// The server's WebSocket messages as a client reads them: whole text frames of any size in the
// order sent, from any thread and to many pages at once, and a close asked for while a large
// message is on its way.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "shell/web/server.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// A server on its own thread whose one route hands every upgrade to `handler`; the connections
// opened are given to the test in order.
class WsServer {
 public:
  explicit WsServer(std::shared_ptr<shell::web::WsHandler> handler) : handler_(std::move(handler)) {
    handler_->on_open = [this](const shell::web::WsPtr& ws) {
      std::lock_guard lock(mu_);
      opened_.push_back(ws);
      changed_.notify_all();
    };
    shell::web::Routes routes;
    routes.upgrade = [this](const shell::web::Request&, std::any&) { return handler_; };
    auto server = shell::web::Server::listen(io_, 0, std::move(routes));
    EXPECT_TRUE(server.ok()) << server.error();
    server_ = std::move(*server);
    thread_ = std::thread([this] { io_.run(); });
  }
  ~WsServer() {
    asio::post(io_, [this] { server_->stop(); });
    work_.reset();
    io_.stop();
    thread_.join();
  }
  std::uint16_t port() const { return server_->port(); }
  // The `i`th connection opened, once it is.
  shell::web::WsPtr connection(std::size_t i = 0) {
    std::unique_lock lock(mu_);
    changed_.wait(lock, [&] { return opened_.size() > i; });
    return opened_[i];
  }
  // Runs `job` on the server's thread and waits for it.
  void on_thread(std::function<void()> job) {
    std::promise<void> done;
    asio::post(io_, [&] {
      job();
      done.set_value();
    });
    done.get_future().get();
  }

 private:
  std::shared_ptr<shell::web::WsHandler> handler_;
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
  std::unique_ptr<shell::web::Server> server_;
  std::thread thread_;
  // Let go of before the io_context their sockets belong to.
  std::mutex mu_;
  std::condition_variable changed_;
  std::vector<shell::web::WsPtr> opened_;
};

// A client on 127.0.0.1; `receive_buffer`, when given, keeps its socket's window small.
struct Client {
  asio::io_context io;
  websocket::stream<tcp::socket> ws{io};
  Client(std::uint16_t port, int receive_buffer = 0) {
    ws.next_layer().open(tcp::v4());
    if (receive_buffer) ws.next_layer().set_option(asio::socket_base::receive_buffer_size(receive_buffer));
    ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
    ws.handshake("127.0.0.1", "/");
    ws.read_message_max(0);
  }
  std::string read() {
    beast::flat_buffer buffer;
    ws.read(buffer);
    EXPECT_TRUE(ws.got_text());
    return beast::buffers_to_string(buffer.data());
  }
};

std::string text_of(std::size_t size, char fill) { return std::string(size, fill); }

}  // namespace

TEST(WsServer, MessagesOfEverySizeArriveWholeAndInOrder) {
  WsServer server(std::make_shared<shell::web::WsHandler>());
  Client client(server.port());
  auto ws = server.connection();
  // Around each length form of the frame header, and past what one send takes.
  const std::vector<std::size_t> sizes = {0, 1, 125, 126, 65535, 65536, 65601, 3 << 20};
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (i % 2)
      ws->send(text_of(sizes[i], static_cast<char>('a' + i)));
    else
      ws->send_shared(std::make_shared<const std::string>(text_of(sizes[i], static_cast<char>('a' + i))));
  }
  for (std::size_t i = 0; i < sizes.size(); ++i)
    EXPECT_TRUE(client.read() == text_of(sizes[i], static_cast<char>('a' + i))) << "message " << i << " is not whole";
}

// An event goes out on the server's own thread to every page in one pass; a page whose socket
// takes only part of a message must still get each one whole and in order, and so must the
// pages beside it.
TEST(WsServer, MessagesToManyPagesFromTheServersThreadArriveWholeAndInOrder) {
  WsServer server(std::make_shared<shell::web::WsHandler>());
  std::vector<std::unique_ptr<Client>> clients;
  for (int receive_buffer : {0, 4096, 0}) clients.push_back(std::make_unique<Client>(server.port(), receive_buffer));
  std::vector<shell::web::WsPtr> pages;
  for (std::size_t i = 0; i < clients.size(); ++i) pages.push_back(server.connection(i));
  const std::vector<std::size_t> sizes = {10, 65601, 300 << 10, 0, 126, 1 << 20};
  constexpr int kRounds = 3;
  auto text = [&](int n) { return text_of(sizes[n % sizes.size()], static_cast<char>('a' + n % 26)); };
  server.on_thread([&] {
    for (int n = 0; n < kRounds * static_cast<int>(sizes.size()); ++n) {
      auto shared = std::make_shared<const std::string>(text(n));
      for (const auto& page : pages) page->send_shared(shared);
    }
  });
  for (std::size_t c = 0; c < clients.size(); ++c)
    for (int n = 0; n < kRounds * static_cast<int>(sizes.size()); ++n)
      ASSERT_TRUE(clients[c]->read() == text(n)) << "page " << c << ", message " << n;
}

TEST(WsServer, APageThatStopsReadingGetsWholeMessagesThenTheClose) {
  auto handler = std::make_shared<shell::web::WsHandler>();
  handler->max_queued_bytes = 1 << 20;
  WsServer server(handler);
  Client client(server.port(), 4096);
  auto ws = server.connection();
  // Far more than the sockets hold: one message stays on its way while the queue overflows.
  constexpr int kMessages = 40;
  constexpr std::size_t kSize = 256 << 10;
  for (int i = 0; i < kMessages; ++i) ws->send(text_of(kSize, static_cast<char>('A' + i)));
  int got = 0;
  beast::error_code ec;
  for (; got < kMessages; ++got) {
    beast::flat_buffer buffer;
    client.ws.read(buffer, ec);
    if (ec) break;
    ASSERT_TRUE(beast::buffers_to_string(buffer.data()) == text_of(kSize, static_cast<char>('A' + got)))
        << "message " << got << " is not whole";
  }
  EXPECT_EQ(ec, websocket::error::closed);
  EXPECT_EQ(client.ws.reason().code, websocket::close_code::policy_error);
  EXPECT_GT(got, 0);
  EXPECT_LT(got, kMessages);
}
