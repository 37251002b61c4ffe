// Installs the fault handler and dies as its arguments say: fault_helper <log> null|abort|thread.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/os/crash_support.h"
#include "base/thread.h"

namespace {

// The pointer itself volatile, so that the compiler cannot see the null it holds.
void null_write() {
  volatile int* volatile p = nullptr;
  *p = 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  base::os::on_fatal_faults({std::filesystem::path(argv[1]), "1.2.3"});
  const std::wstring how = argv[2];
  if (how == L"null") null_write();
  if (how == L"abort") std::abort();
  if (how == L"thread") {
    auto t = base::Thread::start("crasher", [](std::stop_token) { null_write(); });
    if (t.ok()) t->join();
  }
  return 0;
}
