#include "base/os/stop_signals.h"

#include <atomic>
#include <csignal>
#include <utility>

#include "base/os/windows_support.h"

namespace base::os {
namespace {

// Ctrl+C and Ctrl+Break reach the C runtime's handlers as SIGINT and SIGBREAK, and a raise()
// of SIGTERM as SIGTERM; closing the console window, logging off and shutting down reach only
// the console's control handler.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGBREAK};

// Set by a handler, taken by the watcher. Made once and kept: a handler on another thread may
// still be setting it after a stop.
HANDLE g_signalled = nullptr;
HANDLE g_wake = nullptr;
std::atomic<bool> g_watching{false};
std::atomic<bool> g_taken{false};

// Whether the request is the watcher's; the first one is, while it watches.
bool take() { return g_watching.load() && !g_taken.exchange(true); }

void on_stop_signal(int sig) {
  if (take()) {
    // The runtime has put the default action back: a later signal ends the process.
    ::SetEvent(g_signalled);
    return;
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

BOOL WINAPI on_console_event(DWORD type) {
  if (type != CTRL_CLOSE_EVENT && type != CTRL_LOGOFF_EVENT && type != CTRL_SHUTDOWN_EVENT) return FALSE;
  if (!take()) return FALSE;  // the system's default: the process ends
  ::SetEvent(g_signalled);
  // The process ends once this returns: the watcher's stop is given the time the system allows.
  for (int i = 0; i < 45 && g_watching.load(); ++i) ::Sleep(100);
  return TRUE;
}

}  // namespace

Result<std::unique_ptr<StopSignals>> StopSignals::start(std::function<void()> on_signal) {
  if (g_watching.load()) return err("the stop signals are already watched");
  if (!g_signalled) g_signalled = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!g_wake) g_wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!g_signalled || !g_wake) return err("cannot watch the stop signals: " + windows::last_error_text());
  ::ResetEvent(g_signalled);  // left by an earlier watcher
  ::ResetEvent(g_wake);
  std::unique_ptr<StopSignals> watcher(new StopSignals(std::move(on_signal)));
  g_taken = false;
  g_watching = true;
  watcher->watching_ = true;
  for (int sig : kSignals) std::signal(sig, &on_stop_signal);
  ::SetConsoleCtrlHandler(&on_console_event, TRUE);
  auto thread = Thread::start("signals", [w = watcher.get()](std::stop_token) { w->watch(); });
  if (!thread) {
    watcher->stop();
    return err("cannot watch the stop signals: " + thread.error());
  }
  watcher->thread_ = std::move(*thread);
  return watcher;
}

void StopSignals::watch() {
  const HANDLE events[] = {g_wake, g_signalled};
  for (;;) {
    const DWORD which = ::WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (which != WAIT_OBJECT_0 + 1) return;
    on_signal_();
  }
}

void StopSignals::stop() {
  if (!std::exchange(watching_, false)) return;
  g_watching = false;
  for (int sig : kSignals) std::signal(sig, SIG_DFL);
  ::SetConsoleCtrlHandler(&on_console_event, FALSE);
  if (thread_.joinable()) {
    ::SetEvent(g_wake);
    thread_.join();
  }
}

}  // namespace base::os
