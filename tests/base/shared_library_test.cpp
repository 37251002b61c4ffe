#include "base/os/shared_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <gtest/gtest.h>

namespace {

using base::os::SharedLibrary;

#ifdef _WIN32
// A library of the system that the test program does not load.
const std::string kName = "winhttp.dll", kSymbol = "WinHttpOpen", kMissing = "libqb-missing.dll";

bool loaded(const std::string& name) {
  const std::wstring wide(name.begin(), name.end());
  return ::GetModuleHandleW(wide.c_str()) != nullptr;
}
#else
const std::string kName = base::os::library_file_name("sqlite3", 0), kSymbol = "sqlite3_libversion",
                  kMissing = "libqb-missing.so";

bool loaded(const std::string& name) {
  void* h = ::dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) ::dlclose(h);
  return h != nullptr;
}
#endif

// A library held only by its handle leaves with it; one opened until the exit stays, with what
// its loading set up.
TEST(SharedLibrary, StaysWhileHeldOrUntilTheProcessEnds) {
  ASSERT_FALSE(loaded(kName)) << "the test needs a library the test program does not link";
  for (auto stay : {SharedLibrary::Stay::kWhileHeld, SharedLibrary::Stay::kUntilExit}) {
    {
      auto lib = SharedLibrary::open({kMissing, kName}, stay);
      ASSERT_TRUE(lib.ok()) << lib.error();
      EXPECT_EQ(lib->name(), kName);
      EXPECT_NE(lib->symbol(kSymbol.c_str()), nullptr);
      EXPECT_TRUE(loaded(kName));
    }
    EXPECT_EQ(loaded(kName), stay == SharedLibrary::Stay::kUntilExit);
  }
}

}  // namespace
