// Named threads whose uncaught exceptions end only that thread and go to the process's crash hook.
#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

// Receives the description of an unrecoverable error on the thread where it happened.
using CrashHook = void (*)(std::string_view description);

// Installs the process-wide hook; nullptr restores the default (standard error only).
void set_crash_hook(CrashHook hook);
// Sends a description to the installed hook (or to standard error when none is installed).
void report_crash(std::string_view description);
// Runs `body`; an exception escaping it is described and reported. Returns false when it threw.
bool run_guarded(std::string_view thread_name, const std::function<void()>& body);

// A joinable, named thread with a stop token. The destructor requests stop and joins.
class Thread {
 public:
  using Body = std::function<void(std::stop_token)>;

  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  ~Thread();

  // Starts a thread; stack_size 0 keeps the system default.
  static Result<Thread> start(std::string name, Body body, std::size_t stack_size = 0);

  bool joinable() const { return state_ != nullptr; }
  const std::string& name() const;
  void request_stop();
  // Waits for the thread; returns false when its body ended with an uncaught exception.
  bool join();

 private:
  struct State;
  State* state_ = nullptr;
};

// The calling thread's name as set by Thread (or "main").
std::string current_thread_name();

}  // namespace base
