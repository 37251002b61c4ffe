/*
 * Serves canned HTTPS answers on the loopback address from one background thread. start() loads
 * the certificate, binds a port and then launches serve(), which takes one connection at a time
 * and answers a single request on each. Tests add routes and read the hits from their own thread,
 * so both containers sit behind one mutex. The destructor stops the loop by setting a flag and
 * then connecting to the server itself.
 */
#include "fake_https.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace app_test {
namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// Runs a program with an argument vector and waits for it; its output is dropped.
bool run(const std::vector<std::string>& argv) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execvp needs a null pointer after the last argument.
    args.push_back(nullptr);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // True only for a normal exit with code 0. A program that cannot be started makes the child exit
  // with 127, so a missing program gives false as well.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

base::Result<Certificate> make_certificate(const std::filesystem::path& dir, const std::string& host) {
  Certificate c{dir / "cert.pem", dir / "key.pem"};
  // -nodes leaves the key unencrypted, so the server can load it without a passphrase. The host
  // also goes into subjectAltName, because modern clients check names there and not in the CN.
  if (!run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", c.key.string(), "-out", c.cert.string(), "-days", "1", "-subj", "/CN=" + host, "-addext",
            "subjectAltName=DNS:" + host}))
    return base::err("openssl could not make a certificate");
  return c;
}

// Keeps the Asio types out of the header. io comes before acceptor, which is built on it and must
// be destroyed first.
struct FakeHttps::Impl {
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  tcp::acceptor acceptor{io};
  // Atomic because the destructor sets it on one thread while serve() reads it on another.
  std::atomic<bool> stopping{false};
};

base::Result<std::unique_ptr<FakeHttps>> FakeHttps::start(const Certificate& certificate) {
  std::unique_ptr<FakeHttps> s(new FakeHttps);
  s->impl_ = std::make_unique<Impl>();
  boost::system::error_code ec;
  s->impl_->tls.use_certificate_chain_file(certificate.cert.string(), ec);
  // Each step runs only if the one before succeeded, so ec still holds the first error when it is
  // tested.
  if (!ec) s->impl_->tls.use_private_key_file(certificate.key.string(), asio::ssl::context::pem, ec);
  if (ec) return base::err("the certificate cannot be used: " + ec.message());
  auto& a = s->impl_->acceptor;
  a.open(tcp::v4(), ec);
  // Port 0 lets the system pick a free port, so servers in parallel tests do not collide; the
  // chosen number is read back below.
  if (!ec) a.bind(tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0), ec);
  if (!ec) a.listen(16, ec);
  if (ec) return base::err("cannot listen: " + ec.message());
  s->port_ = a.local_endpoint().port();
  // Started last, when the acceptor is listening and port_ is set, so the thread never sees a
  // half-built server.
  s->thread_ = std::thread([p = s.get()] { p->serve(); });
  return s;
}

FakeHttps::~FakeHttps() {
  // Must be set before the connection below; otherwise serve() would take that connection for a
  // client and go back to waiting.
  impl_->stopping = true;
  // Wakes the blocking accept.
  boost::system::error_code ec;
  tcp::socket poke(impl_->io);
  poke.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_), ec);
  // When start() returned early there is no thread to join.
  if (thread_.joinable()) thread_.join();
}

void FakeHttps::route(const std::string& target, Route r) {
  std::lock_guard lock(mu_);
  routes_[target] = std::move(r);
}

std::vector<std::string> FakeHttps::hits() {
  std::lock_guard lock(mu_);
  return hits_;
}

void FakeHttps::serve() {
  for (;;) {
    boost::system::error_code ec;
    tcp::socket socket(impl_->io);
    impl_->acceptor.accept(socket, ec);
    // Tested before ec, so the loop ends whether the wake-up connection was accepted or failed.
    if (impl_->stopping) return;
    if (ec) continue;
    const timeval limit{5, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // The stream refers to socket without owning it, so socket is declared first and outlives it.
    asio::ssl::stream<tcp::socket&> stream(socket, impl_->tls);
    stream.handshake(asio::ssl::stream_base::server, ec);
    if (ec) continue;
    boost::beast::flat_buffer buffer;
    http::request<http::string_body> req;
    http::read(stream, buffer, req, ec);
    if (ec) continue;
    // The answer for a target without a route; such a request is still recorded in hits_.
    Route route{404, "not here"};
    {
      std::lock_guard lock(mu_);
      const std::string target(req.target());
      hits_.push_back(target);
      // The route is copied under the lock, so a test can replace it while the answer is being
      // sent.
      if (auto it = routes_.find(target); it != routes_.end()) route = it->second;
    }
    http::response<http::string_body> res{static_cast<http::status>(route.status), req.version()};
    res.set(http::field::content_type, "application/octet-stream");
    if (!route.location.empty()) res.set(http::field::location, route.location);
    // Tells the client that the connection closes after this answer, which matches the one request
    // read per connection.
    res.keep_alive(false);
    res.body() = route.body;
    // A chunked answer carries no length, so the client learns the size only by reading;
    // prepare_payload sets Content-Length from the body.
    if (route.chunked)
      res.chunked(true);
    else
      res.prepare_payload();
    http::write(stream, res, ec);
    stream.shutdown(ec);
  }
}

}  // namespace app_test
