/*
 * Writes the record of a fatal signal from inside the signal handler, with the work that needs
 * memory done beforehand. on_fatal_faults puts the log paths, version and signal texts into the
 * fixed buffers of g_prepared, calls backtrace once and installs the handler last. on_fatal_signal
 * builds its line from those buffers, appends it and the stack to the log, repeats the line on
 * standard error and raises the signal again under its default action. FaultStack supplies the
 * alternate stack the handler runs on.
 */
#include "base/os/crash_support.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace base::os {
namespace {

constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kFaultStackBytes = 64 * 1024;

// A fixed-size text the handler can fill without allocating; longer text is cut.
template <std::size_t N>
struct Text {
  char data[N];
  std::size_t size = 0;

  void add(std::string_view s) {
    // One byte stays free for the terminator, so size is at most N - 1 and the subtraction cannot
    // wrap: in a Text<32> holding 30 characters, one more fits.
    const std::size_t n = s.size() < N - 1 - size ? s.size() : N - 1 - size;
    std::memcpy(data + size, s.data(), n);
    size += n;
    data[size] = '\0';
  }
  void add_number(unsigned long long v) {
    char digits[24];
    std::size_t n = 0;
    // Digits come out lowest first, 139 as 9, 3, 1, and are turned round below. The test at the
    // end lets 0 print as "0".
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    char out[24];
    for (std::size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    add(std::string_view(out, n));
  }
  std::string_view view() const { return {data, size}; }
};

// Written by on_fatal_faults before the threads start; only read by the handler.
struct Prepared {
  bool has_log = false;
  Text<PATH_MAX> folder, log;
  Text<64> version_tag;  // " v0.9.0 thread '"
  Text<96> descriptions[kFatalSignals.size()];
};
Prepared g_prepared;

void write_fd(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    // An error drops the rest of the text: the handler has nowhere to report it.
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

int open_log() {
  const auto& p = g_prepared;
  ::mkdir(p.folder.data, 0755);
  return ::open(p.log.data, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

void thread_name(Text<32>& out) {
  // On Linux the first thread's id equals the process id.
  if (::getpid() == ::gettid()) return out.add("main");
  char name[17] = {};
  if (::prctl(PR_GET_NAME, name) != 0) return out.add("?");
  out.add(name);
}

void on_fatal_signal(int sig) {
  // A fault inside the handler, or on another thread meanwhile, ends the process at once.
  for (int s : kFatalSignals) ::signal(s, SIG_DFL);
  std::string_view description = "received a fatal signal";
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    if (kFatalSignals[i] == sig) description = g_prepared.descriptions[i].view();

  Text<32> name;
  thread_name(name);
  Text<256> line;
  line.add("thread '");
  line.add(name.view());
  line.add("' ");
  line.add(description);
  line.add("\n");

  if (g_prepared.has_log) {
    if (const int fd = open_log(); fd >= 0) {
      timespec now{};
      ::clock_gettime(CLOCK_REALTIME, &now);
      // Holds the longest case: 3 characters of brackets and space, 20 digits, 63 of the tag and
      // 255 of the line make 341 of 383.
      Text<384> head;
      head.add("[");
      head.add_number(static_cast<unsigned long long>(now.tv_sec));
      head.add("] ");
      head.add(g_prepared.version_tag.view());
      head.add(line.view());
      write_fd(fd, head.view());
      void* frames[64];
      const int n = ::backtrace(frames, 64);
      for (int i = 0; i < n; ++i) {
        // The number goes out first because backtrace_symbols_fd writes the frame and its newline
        // straight to the descriptor, without allocating as backtrace_symbols would.
        Text<16> prefix;
        prefix.add("  ");
        prefix.add_number(static_cast<unsigned long long>(i));
        prefix.add(": ");
        write_fd(fd, prefix.view());
        ::backtrace_symbols_fd(&frames[i], 1, fd);
      }
      write_fd(fd, "\n");
      ::close(fd);
    }
  }
  write_fd(STDERR_FILENO, line.view());
  // Blocked until the handler returns, then deadly; a fault raised by the hardware comes back
  // when the instruction runs again.
  ::raise(sig);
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
  // The names and the array share one block, so one free releases them all; a null result is fine
  // here too.
  std::free(names);
  return out;
}

void write_standard_error(std::string_view text) { write_fd(STDERR_FILENO, text); }

void on_fatal_faults(const FaultLog& log) {
  auto& p = g_prepared;
  // add() appends, so a second call must start from empty texts.
  p = Prepared{};
  if (log.file) {
    p.has_log = true;
    p.folder.add(log.file->parent_path().native());
    p.log.add(log.file->native());
  }
  p.version_tag.add("v");
  p.version_tag.add(log.version);
  p.version_tag.add(" ");
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    p.descriptions[i].add("received fatal signal ");
    p.descriptions[i].add_number(static_cast<unsigned long long>(kFatalSignals[i]));
    p.descriptions[i].add(" (");
    p.descriptions[i].add(::strsignal(kFatalSignals[i]));
    p.descriptions[i].add(")");
  }
  // The first backtrace loads the unwinder, which allocates; the handler's must not.
  void* warm[1];
  (void)::backtrace(warm, 1);

  static FaultStack main_stack;  // the installing thread's; every base::Thread has its own
  struct sigaction sa {};
  sa.sa_handler = &on_fatal_signal;
  // A thread with a FaultStack runs the handler there, others on their ordinary stack, which has
  // no room left after an overflow.
  sa.sa_flags = SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
}

FaultStack::FaultStack() : memory_(std::malloc(kFaultStackBytes)) {
  if (!memory_) return;
  stack_t ss{};
  ss.ss_sp = memory_;
  ss.ss_size = kFaultStackBytes;
  if (::sigaltstack(&ss, nullptr) != 0) {
    std::free(memory_);
    // Null tells the destructor that there is nothing to undo.
    memory_ = nullptr;
  }
}

FaultStack::~FaultStack() {
  if (!memory_) return;
  // An alternate stack belongs to one thread, so this must run on the thread that constructed the
  // object. It is disabled before the memory is freed, or a later signal would run on freed
  // memory.
  stack_t ss{};
  ss.ss_flags = SS_DISABLE;
  ::sigaltstack(&ss, nullptr);
  std::free(memory_);
}

}  // namespace base::os
