#include "base/thread.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <typeinfo>

namespace base {
namespace {

std::atomic<CrashHook> g_hook{nullptr};
thread_local std::string t_name = "main";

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

struct Thread::State {
  std::string name;
  Body body;
  std::stop_source stop;
  pthread_t handle{};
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
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stack_size != 0) {
    if (int rc = pthread_attr_setstacksize(&attr, stack_size); rc != 0) {
      pthread_attr_destroy(&attr);
      delete st;
      return err(std::strerror(rc));
    }
  }
  auto entry = [](void* p) -> void* {
    auto* s = static_cast<State*>(p);
    t_name = s->name;
    pthread_setname_np(pthread_self(), s->name.substr(0, 15).c_str());
    if (!run_guarded(s->name, [s] { s->body(s->stop.get_token()); })) s->failed = true;
    return nullptr;
  };
  const int rc = pthread_create(&st->handle, &attr, entry, st);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete st;
    return err(std::strerror(rc));
  }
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
  pthread_join(state_->handle, nullptr);
  const bool ok = !state_->failed;
  delete state_;
  state_ = nullptr;
  return ok;
}

std::string current_thread_name() { return t_name; }

}  // namespace base
