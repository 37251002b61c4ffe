// What the crash hook needs of the operating system: the stack of the failing thread, a write
// to standard error that needs no buffer, and a handler for the faults that kill the process.
// Each system has its own implementation file beside this one.
#pragma once

#include <string>
#include <string_view>

namespace base::os {

// The calling thread's stack, one frame per line: "  <n>: <frame>".
std::string capture_stack();

void write_standard_error(std::string_view text);

// Called on the faulting thread with a description such as "received fatal signal 11
// (Segmentation fault)"; the process then dies of the fault as it would have without it.
using FaultReport = void (*)(std::string_view description);
// Process-wide.
void on_fatal_faults(FaultReport report);

}  // namespace base::os
