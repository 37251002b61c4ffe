// A shared library loaded at run time, for libraries only some work needs: loading them at
// start would cost every run their loading time and memory. Each system has its own
// implementation file beside this one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace base::os {

// The file name of library `name` ("curl") as the system's loader finds it: of ABI version
// `major` when given ("libcurl.so.4"), else the development package's name ("libcurl.so").
std::string library_file_name(const std::string& name, std::optional<int> major = std::nullopt);

class SharedLibrary {
 public:
  // How long a library stays in the process.
  enum class Stay {
    kWhileHeld,  // until the last handle to it closes
    // Until the process ends (dlopen's RTLD_NODELETE, GetModuleHandleEx's PIN), for libraries
    // that keep what they set up when loaded (their allocations, threads and exit handlers)
    // and so cannot be unloaded safely or without losing it.
    kUntilExit,
  };
  // Loads the first of `names` (file names the system's loader finds, or paths) that loads.
  // The error names every one tried with the system's reason.
  static Result<SharedLibrary> open(const std::vector<std::string>& names, Stay stay = Stay::kWhileHeld);
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  // The address of an exported function or variable; null when there is none.
  void* symbol(const char* name) const;
  // The name it was loaded by.
  const std::string& name() const { return name_; }

 private:
  SharedLibrary(void* handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  void* handle_ = nullptr;
  std::string name_;
};

}  // namespace base::os
