/*
 * A small HTTP server on the loopback address that gives feeds prepared JSON answers. One thread
 * accepts connections and handles them in turn, looking up the exact request target, query
 * included, and replying 404 with {} when there is none. The answers and the list of requests are
 * shared with the test thread under a mutex.
 */
#include "fake_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace isla_test {

FakeHttp::FakeHttp() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  // The port stays 0 in the address, so the system picks a free one, and getsockname reads it
  // back.
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return;
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

FakeHttp::~FakeHttp() {
  // The thread is joined before the sockets are closed, because it still uses the listener and may
  // add to held_.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  for (int fd : held_) ::close(fd);
  if (listener_ >= 0) ::close(listener_);
}

void FakeHttp::answer(const std::string& target, int status, std::string body) {
  std::lock_guard lock(mu_);
  answers_[target] = {status, std::move(body)};
}

std::vector<std::string> FakeHttp::hits() {
  std::lock_guard lock(mu_);
  return hits_;
}

void FakeHttp::serve() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) reply(fd);
  }
}

void FakeHttp::reply(int fd) {
  // The request line and headers; a GET has no body.
  std::string request;
  char buf[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    request.append(buf, static_cast<std::size_t>(n));
  }
  const auto sp1 = request.find(' ');
  const auto sp2 = request.find(' ', sp1 + 1);
  const std::string target = sp1 == std::string::npos || sp2 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
  std::pair<int, std::string> a{404, "{}"};
  {
    std::lock_guard lock(mu_);
    hits_.push_back(target);
    if (hang_) {
      // The connection stays open without a reply, and held_ now owns it until the destructor
      // closes it.
      held_.push_back(fd);
      return;
    }
    if (auto it = answers_.find(target); it != answers_.end()) a = it->second;
  }
  const std::string head = "HTTP/1.1 " + std::to_string(a.first) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                           std::to_string(a.second.size()) + "\r\nConnection: close\r\n\r\n";
  const std::string all = head + a.second;
  for (std::size_t off = 0; off < all.size();) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
    // gone away into an error instead of a signal that would end the test process.
    const ssize_t n = ::send(fd, all.data() + off, all.size() - off, MSG_NOSIGNAL);
    if (n <= 0) break;
    off += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace isla_test
