// What the crash hook needs of the operating system: the stack of the failing thread, a write
// to standard error that needs no buffer, and a handler for the faults that kill the process.
// Each system has its own implementation file beside this one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace base::os {

// The calling thread's stack, one frame per line: "  <n>: <frame>".
std::string capture_stack();

void write_standard_error(std::string_view text);

// Where a fatal fault is recorded. Fixed before the threads start: the handler may run while the
// faulting thread holds the allocator's lock, so it allocates nothing, formats only numbers and
// names fixed beforehand, and only writes.
struct FaultLog {
  std::optional<std::filesystem::path> file;  // only appended to; nothing means standard error only
  std::string version;                        // "0.9.0"
};

// Process-wide. A fatal signal appends
//   "[<seconds>] v<version> thread '<name>' received fatal signal 11 (Segmentation fault)\n<stack>\n"
// to the log and the description line to standard error; the process then dies of the signal as
// it would have without the handler.
void on_fatal_faults(const FaultLog& log);

// Gives the calling thread a stack of its own for the fault handler while it lives, so that a
// thread that overflowed its stack is still recorded.
class FaultStack {
 public:
  FaultStack();
  ~FaultStack();
  FaultStack(const FaultStack&) = delete;
  FaultStack& operator=(const FaultStack&) = delete;

 private:
  void* memory_ = nullptr;
};

}  // namespace base::os
