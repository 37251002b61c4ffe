/*
 * Records an unhandled exception or an abort, then leaves the process to its usual end.
 * on_fatal_faults stores the log paths, version text and calling thread's id in g_prepared, then
 * installs on_unhandled_exception and on_abort. Both hand a description to record, which names the
 * thread, appends the line and the stack to the log and repeats the line on standard error.
 * describe_frame turns addresses into module and offset for the log and for capture_stack alike.
 * FaultStack keeps back enough stack for the handler to run after an overflow.
 */
#include "base/os/crash_support.h"

#include <array>
#include <csignal>
#include <cstring>
#include <string>

#include "base/os/windows_support.h"
#include "base/os/windows_thread_name.h"

namespace base::os {
namespace {

constexpr ULONG kFaultStackBytes = 64 * 1024;

// A fixed-size text the handler can fill without allocating; longer text is cut.
template <std::size_t N>
struct Text {
  char data[N];
  std::size_t size = 0;

  void add(std::string_view s) {
    // size stays at most N - 1, which leaves room for the terminator and keeps the subtraction
    // from wrapping: a Text<64> holding 60 characters takes three of "main".
    const std::size_t n = s.size() < N - 1 - size ? s.size() : N - 1 - size;
    std::memcpy(data + size, s.data(), n);
    size += n;
    data[size] = '\0';
  }
  void add_number(unsigned long long v, unsigned base = 10) {
    // Enough for bases 10 and 16, which need at most 20 and 16 digits; base 2 would need 64.
    char digits[24];
    std::size_t n = 0;
    do {
      digits[n++] = "0123456789abcdef"[v % base];
      v /= base;
    } while (v != 0);
    char out[24];
    for (std::size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    add(std::string_view(out, n));
  }
  std::string_view view() const { return {data, size}; }
};

struct Fault {
  DWORD code;
  const char* name;
};
constexpr std::array kFaults{
    Fault{EXCEPTION_ACCESS_VIOLATION, "access violation"},
    Fault{EXCEPTION_STACK_OVERFLOW, "stack overflow"},
    Fault{EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction"},
    Fault{EXCEPTION_PRIV_INSTRUCTION, "privileged instruction"},
    Fault{EXCEPTION_INT_DIVIDE_BY_ZERO, "integer division by zero"},
    Fault{EXCEPTION_IN_PAGE_ERROR, "page not readable"},
    Fault{EXCEPTION_DATATYPE_MISALIGNMENT, "misaligned data"},
    Fault{EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "array bounds exceeded"},
    Fault{STATUS_HEAP_CORRUPTION, "heap corruption"},
};

// Written by on_fatal_faults before the threads start; only read by the handler.
struct Prepared {
  bool has_log = false;
  // Kept as finished strings so that the handler only has to take their c_str().
  std::wstring folder, log;
  Text<64> version_tag;  // "v0.9.0 "
  DWORD main_thread = 0;
};
Prepared g_prepared;

void write_handle(HANDLE h, std::string_view text) {
  while (!text.empty()) {
    DWORD n = 0;
    // A write that succeeds with no bytes must also stop, or the loop would never end. With no
    // usable standard error the call fails and the text is dropped.
    if (!::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) || n == 0) return;
    text.remove_prefix(n);
  }
}

// "libqb.dll+0x1a2b" for a return address, as far as the module is known.
void describe_frame(void* address, Text<320>& out) {
  // The lookup leaves the module's reference count alone, so nothing is to be released.
  HMODULE module = nullptr;
  wchar_t wide[MAX_PATH];
  DWORD n = 0;
  if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<const wchar_t*>(address), &module))
    n = ::GetModuleFileNameW(module, wide, MAX_PATH);
  // No module holds the address, or its name could not be had: the bare address is written
  // instead.
  if (n == 0) {
    out.add("0x");
    out.add_number(reinterpret_cast<std::uintptr_t>(address), 16);
    return;
  }
  // Walks back to just after the last separator: for "C:\a\libqb.dll" from 14 to 5, which leaves
  // "libqb.dll".
  DWORD start = n;
  while (start > 0 && wide[start - 1] != L'\\' && wide[start - 1] != L'/') --start;
  // One UTF-16 unit takes at most three bytes in UTF-8, so the name fits.
  char narrow[MAX_PATH * 3];
  const int m = ::WideCharToMultiByte(CP_UTF8, 0, wide + start, static_cast<int>(n - start), narrow, sizeof narrow,
                                      nullptr, nullptr);
  out.add(std::string_view(narrow, m > 0 ? static_cast<std::size_t>(m) : 0));
  out.add("+0x");
  // A module handle is its load address, so the offset stays the same wherever the module is
  // loaded: 0x180001a2b in a module at 0x180000000 gives 1a2b.
  out.add_number(reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(module), 16);
}

void write_stack(HANDLE h) {
  void* frames[62];
  const USHORT n = ::RtlCaptureStackBackTrace(0, 62, frames, nullptr);
  for (USHORT i = 0; i < n; ++i) {
    Text<320> line;
    line.add("  ");
    line.add_number(i);
    line.add(": ");
    describe_frame(frames[i], line);
    line.add("\n");
    // Written frame by frame, so the frames already described are in the log if a later one
    // faults.
    write_handle(h, line.view());
  }
}

void record(std::string_view description) {
  Text<64> name;
  const char* own = current_thread_name_for_faults();
  // A name the thread was given wins, even on the main thread; the id is compared only when that
  // name is empty.
  name.add(*own ? own : ::GetCurrentThreadId() == g_prepared.main_thread ? "main" : "?");
  Text<256> line;
  line.add("thread '");
  line.add(name.view());
  line.add("' ");
  line.add(description);
  line.add("\n");

  if (g_prepared.has_log) {
    ::CreateDirectoryW(g_prepared.folder.c_str(), nullptr);
    // Append access without general write access puts each write at the end, and OPEN_ALWAYS keeps
    // earlier records. The sharing flags let this open succeed beside another handle that writes
    // the log, if that one shares too.
    HANDLE h = ::CreateFileW(g_prepared.log.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      FILETIME now{};
      ::GetSystemTimeAsFileTime(&now);
      // 100 ns steps since 1601; the log counts seconds since 1970.
      const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
      Text<384> head;
      head.add("[");
      // For example, 133444736000000000 ticks are 13344473600 seconds since 1601, less 11644473600
      // is 1700000000.
      head.add_number(ticks / 10000000ull - 11644473600ull);
      head.add("] ");
      head.add(g_prepared.version_tag.view());
      head.add(line.view());
      write_handle(h, head.view());
      write_stack(h);
      write_handle(h, "\n");
      ::CloseHandle(h);
    }
  }
  write_handle(::GetStdHandle(STD_ERROR_HANDLE), line.view());
}

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* info) {
  // A fault inside the handler ends the process at once.
  ::SetUnhandledExceptionFilter(nullptr);
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  Text<96> description;
  description.add("raised fatal exception 0x");
  description.add_number(code, 16);
  // A code missing from the table is still recorded, by number alone; a listed one reads "raised
  // fatal exception 0xc0000005 (access violation)".
  for (const Fault& f : kFaults) {
    if (f.code != code) continue;
    description.add(" (");
    description.add(f.name);
    description.add(")");
  }
  record(description.view());
  // The system's own handling follows: the process ends with the exception's code.
  return EXCEPTION_CONTINUE_SEARCH;
}

// abort(), std::terminate() among its callers, raises SIGABRT through the C runtime.
void on_abort(int sig) {
  // The text can be fixed because this handler is installed for SIGABRT alone, which is 22 in the
  // Windows C runtime.
  record("received fatal signal 22 (Aborted)");
  // The default action comes first, so that the raise ends the process instead of coming back
  // here.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

std::string capture_stack() {
  void* frames[62];
  const USHORT n = ::RtlCaptureStackBackTrace(0, 62, frames, nullptr);
  std::string out;
  for (USHORT i = 0; i < n; ++i) {
    // A fresh text for each frame, since describe_frame appends.
    Text<320> frame;
    describe_frame(frames[i], frame);
    out += "  " + std::to_string(i) + ": " + std::string(frame.view()) + "\n";
  }
  return out;
}

void write_standard_error(std::string_view text) { write_handle(::GetStdHandle(STD_ERROR_HANDLE), text); }

void on_fatal_faults(const FaultLog& log) {
  auto& p = g_prepared;
  p = Prepared{};
  if (log.file) {
    p.has_log = true;
    p.folder = log.file->parent_path().native();
    p.log = log.file->native();
  }
  p.version_tag.add("v");
  p.version_tag.add(log.version);
  p.version_tag.add(" ");
  // Whichever thread makes this call is the one later recorded as "main" if it has no name of its
  // own.
  p.main_thread = ::GetCurrentThreadId();

  static FaultStack main_stack;  // the installing thread's; every base::Thread has its own
  ::SetUnhandledExceptionFilter(&on_unhandled_exception);
  // The C runtime delivers an abort as a signal, so the exception filter alone would not record
  // it.
  std::signal(SIGABRT, &on_abort);
  // No dialog asks the user about the failure: the log has recorded it.
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

// What is left of a thread's stack when it overflows is the guarantee: enough for the handler.
FaultStack::FaultStack() {
  // A variable because the call writes the previous guarantee back into it.
  ULONG bytes = kFaultStackBytes;
  if (::SetThreadStackGuarantee(&bytes)) memory_ = this;
}

// Nothing to release: memory_ points at the object itself, and the guarantee stays with the thread
// until it ends.
FaultStack::~FaultStack() = default;

}  // namespace base::os
