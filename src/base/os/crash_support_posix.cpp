#include "base/os/crash_support.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace base::os {
namespace {

std::atomic<FaultReport> g_report{nullptr};

void on_fatal_signal(int sig) {
  // Best effort: the process is lost anyway; report it, then die by the same signal.
  if (auto report = g_report.load())
    report("received fatal signal " + std::to_string(sig) + " (" + strsignal(sig) + ")");
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

std::string capture_stack() {
  void* frames[128];
  const int n = ::backtrace(frames, 128);
  char** names = ::backtrace_symbols(frames, n);
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += "  " + std::to_string(i) + ": ";
    out += names ? names[i] : "?";
    out += "\n";
  }
  std::free(names);
  return out;
}

void write_standard_error(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void on_fatal_faults(FaultReport report) {
  g_report.store(report);
  static char alt_stack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = alt_stack;
  ss.ss_size = sizeof alt_stack;
  ::sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_handler = &on_fatal_signal;
  sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &sa, nullptr);
}

}  // namespace base::os
