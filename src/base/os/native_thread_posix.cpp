/*
 * Starts a pthread and keeps its id as raw bytes in handle_, from which join() restores it. The
 * entry and its argument travel in a heap block that the new thread frees, or start() when no
 * thread came to be.
 */
#include "base/os/native_thread.h"

#include <pthread.h>

#include <cstring>

namespace base::os {
namespace {

static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t));

pthread_t as_pthread(std::uintptr_t handle) {
  pthread_t t{};
  std::memcpy(&t, &handle, sizeof t);
  return t;
}

struct Start {
  NativeThread::Entry entry;
  void* arg;
};

}  // namespace

Result<NativeThread> NativeThread::start(Entry entry, void* arg, std::size_t stack_size) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stack_size != 0) {
    if (const int rc = pthread_attr_setstacksize(&attr, stack_size); rc != 0) {
      pthread_attr_destroy(&attr);
      // The pthread calls return their error code instead of setting errno.
      return err(std::strerror(rc));
    }
  }
  auto* start = new Start{entry, arg};
  pthread_t t{};
  const int rc = pthread_create(
      &t, &attr,
      [](void* p) -> void* {
        // Copied out so that the block is gone before the entry runs, however long that takes.
        const Start s = *static_cast<Start*>(p);
        delete static_cast<Start*>(p);
        s.entry(s.arg);
        return nullptr;
      },
      start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete start;
    return err(std::strerror(rc));
  }
  NativeThread thread;
  std::memcpy(&thread.handle_, &t, sizeof t);
  return thread;
}

void NativeThread::join() { pthread_join(as_pthread(handle_), nullptr); }

void set_current_thread_name(const std::string& name) {
  // Linux allows 16 bytes with the terminator, and refuses longer names outright.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace base::os
