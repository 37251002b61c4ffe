#include "base/os/shared_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using base::os::SharedLibrary;

bool loaded(const std::string& name) {
  void* h = ::dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) ::dlclose(h);
  return h != nullptr;
}

// A library held only by its handle leaves with it; one opened until the exit stays, with what
// its loading set up.
TEST(SharedLibrary, StaysWhileHeldOrUntilTheProcessEnds) {
  const std::string name = base::os::library_file_name("sqlite3", 0);
  ASSERT_FALSE(loaded(name)) << "the test needs a library the test program does not link";
  for (auto stay : {SharedLibrary::Stay::kWhileHeld, SharedLibrary::Stay::kUntilExit}) {
    {
      auto lib = SharedLibrary::open({"libqb-missing.so", name}, stay);
      ASSERT_TRUE(lib.ok()) << lib.error();
      EXPECT_EQ(lib->name(), name);
      EXPECT_NE(lib->symbol("sqlite3_libversion"), nullptr);
      EXPECT_TRUE(loaded(name));
    }
    EXPECT_EQ(loaded(name), stay == SharedLibrary::Stay::kUntilExit);
  }
}

}  // namespace
