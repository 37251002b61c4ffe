/*
 * Exchanges one line of JSON for another over Unix sockets between processes that share a
 * directory. PeerDirectory lists the live sockets and makes requests; PeerServer accepts
 * connections one after another on its own thread and passes each parsed request to the handler.
 * The sockets are non-blocking: the helpers try the call first and poll only when it would block,
 * with one deadline for the exchange. The server's pipe exists to wake its endless poll when the
 * destructor wants the thread to finish.
 */
#include "platform/sim/peers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>

namespace sim {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kMaxLine = 1 << 16;

bool fill_address(const fs::path& p, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string s = p.string();
  // sun_path is a small fixed array that must also hold the final NUL; a longer path is refused,
  // since cutting it would name another file.
  if (s.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return true;
}

int ms_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Never negative, because poll takes a negative time-out as waiting for ever; 0 makes it check
  // once and return.
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on fd until the deadline; false on time-out or error.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  while (true) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, ms_left(deadline));
    // An error or hang-up on the socket also counts as ready; the caller's next send or recv then
    // reports what happened.
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool send_all(int fd, const std::string& data, Clock::time_point deadline) {
  std::size_t off = 0;
  while (off < data.size()) {
    // send may take only part of the data, so off advances by what it accepted. MSG_NOSIGNAL makes
    // a closed peer an error return where SIGPIPE could end the process.
    const ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
    if (n > 0) {
      off += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_for(fd, POLLOUT, deadline)) return false;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

base::Result<std::string> read_line(int fd, Clock::time_point deadline) {
  std::string line;
  char buf[4096];
  while (true) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
      line.append(buf, static_cast<std::size_t>(n));
      // The newline may arrive in a later chunk than the start of the line. Anything after it is
      // dropped, as a connection carries one line each way.
      if (auto nl = line.find('\n'); nl != std::string::npos) return line.substr(0, nl);
      if (line.size() > kMaxLine) return base::err("line too long");
    } else if (n == 0) {
      // A peer that closes before sending a newline is an error, even when part of a line has
      // arrived.
      return base::err("connection closed");
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!wait_for(fd, POLLIN, deadline)) return base::err("timed out");
    } else if (errno != EINTR) {
      return base::err(std::strerror(errno));
    }
  }
}

// Owns a descriptor and closes it on every return path; copying is barred because two owners would
// close the same number twice.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

}  // namespace

fs::path PeerDirectory::socket_path(platform::Pid pid) const { return dir_ / (std::to_string(pid) + ".sock"); }

std::vector<platform::Pid> PeerDirectory::live_peers() const {
  std::vector<platform::Pid> out;
  std::error_code ec;
  // With the error code overload a missing directory gives an empty loop, hence no peers, and does
  // not throw.
  for (const auto& e : fs::directory_iterator(dir_, ec)) {
    const std::string name = e.path().filename().string();
    // Six characters are the shortest possible name, one digit and ".sock". The server's temporary
    // sockets end in ".tmp" and are passed over.
    if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
    platform::Pid pid = 0;
    auto [end, perr] = std::from_chars(name.data(), name.data() + name.size() - 5, pid);
    if (perr != std::errc() || end != name.data() + name.size() - 5 || pid == 0 || pid == own_) continue;
    // Signal 0 only tests whether the process exists. A refusal for lack of permission still means
    // it is alive, so only ESRCH removes the socket.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      fs::remove(e.path(), ec);
      continue;
    }
    out.push_back(pid);
  }
  return out;
}

base::Result<base::Json> PeerDirectory::request(platform::Pid pid, const base::Json& req,
                                                std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  const fs::path path = socket_path(pid);
  sockaddr_un addr;
  if (!fill_address(path, addr)) return base::err("peer socket path too long");
  Fd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (s.fd < 0) return base::err(std::string("socket: ") + std::strerror(errno));
  if (::connect(s.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno == ECONNREFUSED) {
      // Nobody listens there: a process that died without cleaning up, its pid taken again.
      std::error_code ec;
      fs::remove(path, ec);
      return base::err("peer " + std::to_string(pid) + " is gone");
    }
    if (errno != EINPROGRESS && errno != EAGAIN) return base::err(std::string("connect: ") + std::strerror(errno));
    if (!wait_for(s.fd, POLLOUT, deadline)) return base::err("peer " + std::to_string(pid) + " did not answer");
    // Becoming writable says only that the connection attempt has ended; SO_ERROR tells whether it
    // succeeded.
    int soerr = 0;
    socklen_t len = sizeof soerr;
    ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &soerr, &len);
    if (soerr != 0) return base::err(std::string("connect: ") + std::strerror(soerr));
  }
  if (!send_all(s.fd, base::to_json(req) + "\n", deadline)) return base::err("peer " + std::to_string(pid) + " did not take the request");
  auto line = read_line(s.fd, deadline);
  if (!line) return base::err("peer " + std::to_string(pid) + ": " + line.error());
  return base::parse_json(*line);
}

base::Result<std::unique_ptr<PeerServer>> PeerServer::start(const PeerDirectory& dir, Handler handler) {
  // Owned from the start, so each early return runs the destructor and closes what is open by
  // then. inode_ is still 0 until the rename has succeeded, which keeps the destructor from
  // unlinking another process's socket.
  std::unique_ptr<PeerServer> srv(new PeerServer());
  srv->handler_ = std::move(handler);
  srv->path_ = dir.socket_path(dir.own());
  std::error_code ec;
  fs::create_directories(dir.dir(), ec);
  // Bound under a temporary name and renamed once listening, so a client never finds a socket
  // that refuses connections and takes it for a stale one.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  const fs::path tmp = dir.dir() / ("." + std::to_string(dir.own()) + "-" + std::to_string(rng() % 1000000) + ".tmp");
  sockaddr_un addr;
  if (!fill_address(tmp, addr) || !fill_address(srv->path_, addr)) return base::err("peer socket path too long");
  // The check above left the final path in addr; bind needs the temporary one.
  fill_address(tmp, addr);
  srv->listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (srv->listen_fd_ < 0) return base::err(std::string("socket: ") + std::strerror(errno));
  // bind fails if the name already exists, so a leftover is removed first.
  fs::remove(tmp, ec);
  if (::bind(srv->listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(srv->listen_fd_, 16) != 0) {
    // The text is taken before the removal, which can change errno.
    const std::string e = std::strerror(errno);
    fs::remove(tmp, ec);
    return base::err("peer socket: " + e);
  }
  // rename replaces a socket left at this path by an earlier process with the same pid in one
  // step.
  if (::rename(tmp.c_str(), srv->path_.c_str()) != 0) {
    const std::string e = std::strerror(errno);
    fs::remove(tmp, ec);
    return base::err("peer socket: " + e);
  }
  struct stat st {};
  if (::stat(srv->path_.c_str(), &st) == 0) srv->inode_ = st.st_ino;
  if (::pipe2(srv->wake_, O_CLOEXEC) != 0) return base::err(std::string("pipe: ") + std::strerror(errno));
  // The raw pointer stays valid when the unique_ptr is moved to the caller, and the destructor
  // joins the thread before the object goes.
  PeerServer* raw = srv.get();
  auto t = base::Thread::start("sim-peers", [raw](std::stop_token stop) { raw->serve(stop); });
  if (!t) return base::err(t.error());
  srv->thread_ = std::move(*t);
  return srv;
}

PeerServer::~PeerServer() {
  // serve polls without a time-out, so the byte is what wakes it. The join must come before the
  // descriptors are closed, as the thread still uses them.
  if (wake_[1] >= 0) {
    const char c = 'x';
    [[maybe_unused]] auto n = ::write(wake_[1], &c, 1);
  }
  if (thread_.joinable()) thread_.join();
  struct stat st {};
  // Unlinks the path only while it still leads to the socket this server bound; another server may
  // have renamed its own over it.
  if (!path_.empty() && ::stat(path_.c_str(), &st) == 0 && st.st_ino == inode_) ::unlink(path_.c_str());
  for (int fd : {listen_fd_, wake_[0], wake_[1]})
    if (fd >= 0) ::close(fd);
}

void PeerServer::serve(std::stop_token stop) {
  while (!stop.stop_requested()) {
    pollfd p[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int n = ::poll(p, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake pipe is looked at first, so a pending connection does not delay shutdown.
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // The client may have left between poll and accept; the loop just goes on.
    if (fd < 0) continue;
    Fd conn(fd);
    answer(conn.fd);
  }
}

void PeerServer::answer(int fd) {
  // One second covers reading, the handler and the reply. After a slow handler send_all still
  // tries to write, but no longer waits for room.
  const auto deadline = Clock::now() + std::chrono::milliseconds(1000);
  auto line = read_line(fd, deadline);
  if (!line) return;
  base::Json reply;
  auto req = base::parse_json(*line);
  if (!req) {
    reply = {{"error", req.error()}};
  } else {
    // A throwing handler costs only this request: the client gets the message as an error and the
    // thread goes on serving.
    try {
      reply = handler_(*req);
    } catch (const std::exception& e) {
      reply = {{"error", e.what()}};
    }
  }
  send_all(fd, base::to_json(reply) + "\n", deadline);
}

}  // namespace sim
