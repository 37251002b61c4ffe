// A thread of the operating system, started with a stack size and named for debuggers. Each
// system has its own implementation file beside this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/result.h"

namespace base::os {

class NativeThread {
 public:
  using Entry = void (*)(void* arg);

  // Runs `entry(arg)` on a new thread; stack_size 0 keeps the system's default. The error is
  // the system's text.
  static Result<NativeThread> start(Entry entry, void* arg, std::size_t stack_size);
  // Waits for the thread to end. Call it exactly once.
  void join();

 private:
  std::uintptr_t handle_ = 0;
};

// Names the calling thread, cut to the length the system allows.
void set_current_thread_name(const std::string& name);

}  // namespace base::os
