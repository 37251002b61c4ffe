/*
 * Starts named threads and passes exceptions that escape their bodies to a process-wide hook, or
 * to standard error without one. start() allocates a State that the owner and the running thread
 * share; the thread names itself, runs its body through run_guarded() and records a failure there.
 * join() waits for the thread, reads that record and only then deletes the State. Destruction and
 * move assignment request stop and join, so they block until the body returns.
 */
#include "base/thread.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <typeinfo>

#include "base/os/crash_support.h"
#include "base/os/native_thread.h"

namespace base {
namespace {

std::atomic<CrashHook> g_hook{nullptr};
// Each thread has its own copy, which stays "main" unless start() created the thread.
thread_local std::string t_name = "main";

// Call it only inside a catch handler: the bare throw rethrows the current exception to learn its
// type, and without one the process terminates.
std::string describe_current_exception(std::string_view thread_name) {
  std::string what;
  try {
    throw;
  } catch (const std::exception& e) {
    what = std::string(typeid(e).name()) + ": " + e.what();
  } catch (...) {
    what = "unknown exception";
  }
  return "thread '" + std::string(thread_name) + "' failed: " + what;
}

}  // namespace

void set_crash_hook(CrashHook hook) { g_hook.store(hook); }

void report_crash(std::string_view description) {
  if (auto hook = g_hook.load()) {
    hook(description);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(description.size()), description.data());
  }
}

bool run_guarded(std::string_view thread_name, const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (...) {
    report_crash(describe_current_exception(thread_name));
    return false;
  }
}

// Kept on the heap so that its address, which the running thread holds, stays the same when the
// Thread is moved.
struct Thread::State {
  std::string name;
  Body body;
  std::stop_source stop;
  os::NativeThread native;
  std::atomic<bool> failed{false};
};

Thread::Thread(Thread&& other) noexcept : state_(other.state_) { other.state_ = nullptr; }

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    if (state_) {
      request_stop();
      join();
    }
    state_ = other.state_;
    other.state_ = nullptr;
  }
  return *this;
}

Thread::~Thread() {
  if (state_) {
    request_stop();
    join();
  }
}

Result<Thread> Thread::start(std::string name, Body body, std::size_t stack_size) {
  auto* st = new State{std::move(name), std::move(body), {}, {}, {}};
  auto entry = [](void* p) {
    auto* s = static_cast<State*>(p);
    const os::FaultStack fault_stack;
    t_name = s->name;
    os::set_current_thread_name(s->name);
    if (!run_guarded(s->name, [s] { s->body(s->stop.get_token()); })) s->failed = true;
  };
  auto native = os::NativeThread::start(entry, st, stack_size);
  if (!native) {
    delete st;
    return err(native.error());
  }
  // The entry function does not use native, so setting it while the thread already runs is no
  // race.
  st->native = *native;
  Thread t;
  t.state_ = st;
  return t;
}

const std::string& Thread::name() const {
  static const std::string empty;
  return state_ ? state_->name : empty;
}

void Thread::request_stop() {
  if (state_) state_->stop.request_stop();
}

bool Thread::join() {
  if (!state_) return true;
  state_->native.join();
  // Read after the wait, when the value is final, and before the State is deleted.
  const bool ok = !state_->failed;
  delete state_;
  state_ = nullptr;
  return ok;
}

std::string current_thread_name() { return t_name; }

}  // namespace base
