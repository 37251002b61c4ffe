#include "app/crash_log.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "base/clock.h"
#include "base/thread.h"
#include "context/context_config.h"

namespace app {
namespace fs = std::filesystem;

std::optional<fs::path> error_log_path() {
  fs::path base;
  if (const char* appdata = std::getenv("APPDATA"); appdata && *appdata)
    base = appdata;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = fs::path(home) / "Library/Application Support";
  else
    return std::nullopt;
  return base / context::kIdentifier / "errores.log";
}

std::string format_panic_record(long long unix_seconds, std::string_view description, std::string_view stack) {
  std::string r = "[" + std::to_string(unix_seconds) + "] v" + context::kVersion + " ";
  r += description;
  r += "\n";
  r += stack;
  if (!r.empty() && r.back() != '\n') r += "\n";
  r += "\n";
  return r;
}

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

void log_panic(std::string_view description) {
  const std::string record =
      format_panic_record(base::unix_seconds(std::chrono::system_clock::now()), description, capture_stack());
  if (auto path = error_log_path()) {
    std::error_code ec;
    fs::create_directories(path->parent_path(), ec);
    // One write of the whole record to a file opened for appending: records of different
    // threads do not mix.
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ssize_t ignored = ::write(fd, record.data(), record.size());
      (void)ignored;
      ::close(fd);
    }
  }
  std::string line(description);
  line += "\n";
  ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

namespace {

void on_terminate() {
  std::string what = "terminate called";
  if (auto e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      what = std::string("uncaught exception: ") + ex.what();
    } catch (...) {
      what = "uncaught exception of unknown type";
    }
  }
  log_panic("thread '" + base::current_thread_name() + "' " + what);
  std::_Exit(101);
}

void on_fatal_signal(int sig) {
  // Best effort: the process is lost anyway; record it, then die by the same signal.
  log_panic("thread '" + base::current_thread_name() + "' received fatal signal " + std::to_string(sig) + " (" +
            strsignal(sig) + ")");
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void install_crash_hooks() {
  base::set_crash_hook(&log_panic);
  std::set_terminate(&on_terminate);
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

}  // namespace app
