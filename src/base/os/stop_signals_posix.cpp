#include "base/os/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <utility>

namespace base::os {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
constexpr char kWake = 0;

// The handler tells the watcher through a pipe. The pipe is made once and kept for the life of
// the process, since a handler on another thread may still be writing into it after a stop.
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_watching{false};
std::atomic<bool> g_taken{false};
struct sigaction g_old[std::size(kSignals)];

void on_stop_signal(int sig) {
  if (g_watching.load() && !g_taken.exchange(true)) {
    const int saved = errno;
    const char byte = static_cast<char>(sig);
    while (::write(g_pipe[1], &byte, 1) < 0 && errno == EINTR) {
    }
    errno = saved;
    return;
  }
  // A second request, or one after the watcher let go: the default action ends the process
  // once the handler returns.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

Status make_pipe() {
  if (g_pipe[0] >= 0) return {};
  if (::pipe(g_pipe) != 0) return err(std::string("cannot watch the stop signals: ") + std::strerror(errno));
  for (int fd : g_pipe) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  return {};
}

// What is in the pipe: a signal number, kWake, or -1 when it is empty.
int next_byte() {
  char byte = 0;
  for (;;) {
    const ssize_t n = ::read(g_pipe[0], &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

}  // namespace

Result<std::unique_ptr<StopSignals>> StopSignals::start(std::function<void()> on_signal) {
  if (g_watching.load()) return err("the stop signals are already watched");
  QB_TRY_OK(make_pipe());
  while (next_byte() >= 0) {  // left by an earlier watcher
  }
  std::unique_ptr<StopSignals> watcher(new StopSignals(std::move(on_signal)));
  g_taken = false;
  g_watching = true;
  watcher->watching_ = true;
  struct sigaction sa {};
  sa.sa_handler = &on_stop_signal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &sa, &g_old[i]);
  auto thread = Thread::start("signals", [w = watcher.get()](std::stop_token) { w->watch(); });
  if (!thread) {
    watcher->stop();
    return err("cannot watch the stop signals: " + thread.error());
  }
  watcher->thread_ = std::move(*thread);
  return watcher;
}

void StopSignals::watch() {
  for (;;) {
    pollfd p{g_pipe[0], POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) return;
    for (int byte = next_byte(); byte >= 0; byte = next_byte()) {
      if (byte == kWake) return;
      on_signal_();
    }
  }
}

void StopSignals::stop() {
  if (!std::exchange(watching_, false)) return;
  g_watching = false;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_old[i], nullptr);
  if (thread_.joinable()) {
    const char wake = kWake;
    while (::write(g_pipe[1], &wake, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
}

}  // namespace base::os
