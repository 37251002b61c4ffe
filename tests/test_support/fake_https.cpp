/*
 * Serves HTTPS on a loopback port from one accept thread, which records each parsed request and
 * answers it from a table keyed by request target. Certificates are made first by running openssl;
 * start() loads them, listens, and launches serve() last. One mutex guards the routes and recorded
 * requests, shared with the test's thread; a second guards the slow-sending threads and pairs with
 * the condition variable that ends them. Destruction sets the stop flag, wakes both kinds of
 * thread, then joins them.
 */
#include "test_support/fake_https.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <fstream>
#include <sstream>

namespace test_support {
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
    // execvp needs a null-terminated array; the pointers before it borrow from `argv`, which
    // outlives the call.
    args.push_back(nullptr);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // False also covers death by a signal and the child's 127 when the program could not be started.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative char values.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// `hosts` must hold at least one name, since at(0) throws on an empty list.
base::Result<TestCertificates> make_test_certificates(const std::filesystem::path& dir,
                                                      const std::vector<std::string>& hosts) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  TestCertificates c{dir / "ca.pem", dir / "cert.pem", dir / "key.pem"};
  const auto ca_key = dir / "ca-key.pem", request = dir / "cert.csr", extensions = dir / "cert.ext";
  // -nodes leaves the keys unencrypted, so openssl never stops to ask for a passphrase.
  const std::vector<std::string> ec_key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  if (!run(with(with({"openssl", "req", "-x509"}, ec_key),
                {"-keyout", ca_key.string(), "-out", c.ca.string(), "-days", "1", "-subj", "/CN=Quillbeam test authority",
                 "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"})))
    return base::err("openssl could not make the test authority");
  std::string names;
  // Hosts a.test and b.test give "DNS:a.test,DNS:b.test".
  for (const auto& h : hosts) names += (names.empty() ? "DNS:" : ",DNS:") + h;
  // The temporary stream closes at the end of this statement, so the text is on file before
  // openssl reads it.
  std::ofstream(extensions) << "subjectAltName=" << names << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
  // Two steps: a key with its signing request, then the authority's signature over that request.
  // If the first fails, the second is not run.
  if (!run(with(with({"openssl", "req"}, ec_key),
                {"-keyout", c.key.string(), "-out", request.string(), "-subj", "/CN=" + hosts.at(0)})) ||
      !run({"openssl", "x509", "-req", "-in", request.string(), "-CA", c.ca.string(), "-CAkey", ca_key.string(),
            "-CAcreateserial", "-out", c.cert.string(), "-days", "1", "-extfile", extensions.string()}))
    return base::err("openssl could not make the server certificate");
  return c;
}

struct FakeHttps::Impl {
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  // Built from `io`, so it must stay declared after it.
  tcp::acceptor acceptor{io};
  std::atomic<bool> stopping{false};
};

base::Result<std::unique_ptr<FakeHttps>> FakeHttps::start(const TestCertificates& certificates) {
  std::unique_ptr<FakeHttps> s(new FakeHttps);
  s->impl_ = std::make_unique<Impl>();
  boost::system::error_code ec;
  s->impl_->tls.use_certificate_chain_file(certificates.cert.string(), ec);
  if (!ec) s->impl_->tls.use_private_key_file(certificates.key.string(), asio::ssl::context::pem, ec);
  if (ec) return base::err("the certificate cannot be used: " + ec.message());
  auto& a = s->impl_->acceptor;
  a.open(tcp::v4(), ec);
  // Port 0 lets the system pick a free port, read back below once the socket is bound.
  if (!ec) a.bind(tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0), ec);
  if (!ec) a.listen(16, ec);
  if (ec) return base::err("cannot listen: " + ec.message());
  s->port_ = a.local_endpoint().port();
  // The thread holds a raw pointer, which stays valid because the destructor joins it. An earlier
  // error return destroys a server with no thread, hence the joinable() check there.
  s->thread_ = std::thread([p = s.get()] { p->serve(); });
  return s;
}

FakeHttps::~FakeHttps() {
  {
    // Setting the flag under the mutex keeps a slow sender from testing it just before the change
    // and then sleeping through the notification.
    std::lock_guard lock(trickle_mu_);
    impl_->stopping = true;
  }
  stopped_.notify_all();
  // Wakes the blocking accept.
  boost::system::error_code ec;
  tcp::socket poke(impl_->io);
  poke.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_), ec);
  // serve() appends to `trickles_`, so it must end before the list is walked. The walk takes no
  // lock: the senders need that mutex to wake and finish.
  if (thread_.joinable()) thread_.join();
  for (auto& t : trickles_) t.join();
}

std::string FakeHttps::connect_to(const std::string& host) const {
  return host + ":443:127.0.0.1:" + std::to_string(port_);
}

void FakeHttps::route(const std::string& target, Route r) {
  std::lock_guard lock(mu_);
  routes_[target] = std::move(r);
}

std::vector<std::string> FakeHttps::hits() {
  std::lock_guard lock(mu_);
  std::vector<std::string> out;
  for (const auto& r : requests_) out.push_back(r.target);
  return out;
}

std::vector<SeenRequest> FakeHttps::requests() {
  std::lock_guard lock(mu_);
  return requests_;
}

namespace {

// The stream refers to its sibling socket, so a Connection must stay at one address; serve() keeps
// it on the heap and hands over the pointer.
struct Connection {
  tcp::socket socket;
  asio::ssl::stream<tcp::socket&> stream;
  Connection(asio::io_context& io, asio::ssl::context& tls) : socket(io), stream(socket, tls) {}
};

}  // namespace

void FakeHttps::serve() {
  for (;;) {
    boost::system::error_code ec;
    auto conn = std::make_unique<Connection>(impl_->io, impl_->tls);
    impl_->acceptor.accept(conn->socket, ec);
    // Checked before `ec`, so the destructor's own connection ends the loop whatever accept
    // reported.
    if (impl_->stopping) return;
    if (ec) continue;
    const timeval limit{5, 0};
    ::setsockopt(conn->socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    auto& stream = conn->stream;
    stream.handshake(asio::ssl::stream_base::server, ec);
    if (ec) continue;
    boost::beast::flat_buffer buffer;
    http::request<http::string_body> req;
    http::read(stream, buffer, req, ec);
    if (ec) continue;
    SeenRequest seen{std::string(req.method_string()), std::string(req.target()), {}, req.body()};
    // A repeated header keeps the last value read.
    for (const auto& field : req) seen.headers[lower(std::string(field.name_string()))] = std::string(field.value());
    // Targets match whole, query included: a route for "/a" does not answer "/a?x=1", which gets
    // this 404.
    Route route{404, "not here"};
    {
      std::lock_guard lock(mu_);
      requests_.push_back(seen);
      if (auto it = routes_.find(seen.target); it != routes_.end()) route = it->second;
    }
    // Tested after recording, so held requests still appear in hits(). The wait runs on the accept
    // thread, so other connections queue behind it.
    if (hang_) {
      // Until the client closes the connection (or 5 s pass).
      char byte;
      // Reads beneath TLS and discards the bytes; a close gives 0 and a timeout -1, and both end
      // the loop.
      while (::recv(conn->socket.native_handle(), &byte, 1, 0) > 0) {
      }
      continue;
    }
    http::response<http::string_body> res{static_cast<http::status>(route.status), req.version()};
    res.set(http::field::content_type, "application/octet-stream");
    if (!route.location.empty()) res.set(http::field::location, route.location);
    res.keep_alive(false);
    res.body() = route.body;
    if (route.chunked)
      res.chunked(true);
    else
      res.prepare_payload();
    if (route.byte_every.count() > 0) {
      std::ostringstream text;
      text << res;
      std::lock_guard lock(trickle_mu_);
      // The thread now owns the connection, so `stream` must not be used here afterwards.
      trickles_.emplace_back([this, c = std::move(conn), bytes = text.str(), every = route.byte_every] {
        boost::system::error_code e;
        for (const char b : bytes) {
          asio::write(c->stream, asio::buffer(&b, 1), e);
          if (e) return;
          std::unique_lock lock(trickle_mu_);
          // Waiting releases the mutex, letting senders overlap. At 10 ms a byte, 200 bytes take
          // about 2 s; stopping cuts that short, without a TLS shutdown.
          if (stopped_.wait_for(lock, every, [this] { return impl_->stopping.load(); })) return;
        }
        c->stream.shutdown(e);
      });
      continue;
    }
    http::write(stream, res, ec);
    stream.shutdown(ec);
  }
}

}  // namespace test_support
