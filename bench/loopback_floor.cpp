// The floor of an event's cost per extra listener: the same bytes sent bare over loopback TCP,
// with no WebSocket, JSON or event loop, to a reader in another process that watches all its
// sockets at once, as the core sends an event frame to each page. Rounds alternate in blocks between one socket and 1 + `extra`
// sockets; after each round the reader answers one byte on the first socket, as the page's next
// call paces the core. The reader takes what is there, or at most `per_read` bytes a read:
// Chromium reads a page's socket 1000 bytes at a time while its messages come slowly (a busy
// machine, say), and a reader that takes less at a time costs the sender more. Prints the
// sender's CPU time per round of each kind and per extra socket:
//   {"alone_us":12.1,"shared_us":150.3,"per_extra_us":34.5}
// Usage: loopback_floor <frame bytes> <rounds> <block> [extra sockets, 4] [per_read, 262144]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void die(const char* what) {
  std::perror(what);
  std::exit(1);
}

double cpu_us() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

void send_all(int fd, const char* p, std::size_t n) {
  while (n) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) die("send");
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Which sockets take part in round `i`: the first alone, or all of them, block by block.
std::size_t sockets_in_round(std::size_t i, std::size_t block, std::size_t all) { return (i / block) % 2 ? all : 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <frame bytes> <rounds> <block> [extra sockets] [per_read]\n", argv[0]);
    return 2;
  }
  const std::size_t bytes = std::strtoul(argv[1], nullptr, 10);
  const std::size_t rounds = 2 * std::strtoul(argv[2], nullptr, 10);  // of each kind
  const std::size_t block = std::strtoul(argv[3], nullptr, 10);
  const std::size_t extra = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 4;
  const std::size_t per_read = argc > 5 ? std::strtoul(argv[5], nullptr, 10) : 256 << 10;
  const std::size_t all = 1 + extra;
  if (!bytes || !block || !rounds || rounds % (2 * block) || !per_read) return 2;

  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) || ::listen(listener, 16) ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len))
    die("listen");

  const pid_t reader = ::fork();
  if (reader < 0) die("fork");
  if (reader == 0) {
    std::vector<int> fds;
    for (std::size_t i = 0; i < all; ++i) fds.push_back(::accept(listener, nullptr, nullptr));
    // Every socket watched at once, as a browser watches its pages' sockets.
    const int ep = ::epoll_create1(0);
    for (std::size_t i = 0; i < all; ++i) {
      epoll_event ev{EPOLLIN, {.u64 = i}};
      ::epoll_ctl(ep, EPOLL_CTL_ADD, fds[i], &ev);
    }
    std::vector<char> buf(per_read);
    std::vector<std::size_t> got(all, 0);
    for (std::size_t r = 0; r < rounds; ++r) {
      const std::size_t n = sockets_in_round(r, block, all);
      std::size_t whole = 0;
      while (whole < n) {
        epoll_event ready[16];
        const int k = ::epoll_wait(ep, ready, 16, -1);
        for (int e = 0; e < k; ++e) {
          const std::size_t i = ready[e].data.u64;
          const ssize_t m = ::recv(fds[i], buf.data(), std::min(buf.size(), bytes - got[i]), MSG_DONTWAIT);
          if (m == 0) ::_exit(1);
          if (m < 0) continue;
          got[i] += static_cast<std::size_t>(m);
          if (got[i] == bytes) {
            got[i] = 0;
            ++whole;
          }
        }
      }
      send_all(fds[0], "k", 1);
    }
    ::_exit(0);
  }
  ::close(listener);

  std::vector<int> fds;
  for (std::size_t i = 0; i < all; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr)) die("connect");
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fds.push_back(fd);
  }
  const std::string frame(bytes, 'x');
  double cpu[2] = {0, 0};
  for (std::size_t r = 0; r < rounds; ++r) {
    const std::size_t n = sockets_in_round(r, block, all);
    const double before = cpu_us();
    for (std::size_t i = 0; i < n; ++i) send_all(fds[i], frame.data(), frame.size());
    char ack = 0;
    if (::recv(fds[0], &ack, 1, MSG_WAITALL) != 1) die("recv");
    cpu[n == all] += cpu_us() - before;
  }
  int status = 0;
  for (int fd : fds) ::close(fd);
  ::waitpid(reader, &status, 0);
  const double alone = cpu[0] / static_cast<double>(rounds / 2), shared = cpu[1] / static_cast<double>(rounds / 2);
  std::printf("{\"alone_us\":%.1f,\"shared_us\":%.1f,\"per_extra_us\":%.1f}\n", alone, shared,
              (shared - alone) / static_cast<double>(extra));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
