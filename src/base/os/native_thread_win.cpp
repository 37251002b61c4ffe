#include "base/os/native_thread.h"

#include <process.h>

#include <cerrno>
#include <cstring>

#include "base/os/windows_support.h"
#include "base/os/windows_thread_name.h"

namespace base::os {
namespace {

struct Start {
  NativeThread::Entry entry;
  void* arg;
};

unsigned __stdcall run(void* p) {
  const Start s = *static_cast<Start*>(p);
  delete static_cast<Start*>(p);
  s.entry(s.arg);
  return 0;
}

thread_local char t_name[32] = {};

// SetThreadDescription, which debuggers and crash dumps show; looked up since the headers of this
// toolchain do not declare it.
using SetDescription = HRESULT(WINAPI*)(HANDLE, const wchar_t*);
SetDescription set_description() {
  static const auto f = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  return f;
}

}  // namespace

Result<NativeThread> NativeThread::start(Entry entry, void* arg, std::size_t stack_size) {
  auto* start = new Start{entry, arg};
  // The C runtime's own start, so that its per-thread state is set up and freed with the thread.
  const std::uintptr_t h = ::_beginthreadex(nullptr, static_cast<unsigned>(stack_size), &run, start,
                                            stack_size != 0 ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0, nullptr);
  if (h == 0) {
    delete start;
    return err(std::strerror(errno));
  }
  NativeThread thread;
  thread.handle_ = h;
  return thread;
}

void NativeThread::join() {
  const auto h = reinterpret_cast<HANDLE>(handle_);
  ::WaitForSingleObject(h, INFINITE);
  ::CloseHandle(h);
}

void set_current_thread_name(const std::string& name) {
  const std::size_t n = name.size() < sizeof t_name - 1 ? name.size() : sizeof t_name - 1;
  std::memcpy(t_name, name.data(), n);
  t_name[n] = '\0';
  if (const auto f = set_description()) f(::GetCurrentThread(), windows::to_wide(name).c_str());
}

const char* current_thread_name_for_faults() { return t_name; }

}  // namespace base::os
