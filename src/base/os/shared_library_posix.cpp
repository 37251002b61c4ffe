/*
 * Loads libraries with dlopen and owns the handle: the first name that loads provides it, symbol()
 * looks names up in it, and the destructor or a move assignment closes it. Moving leaves null
 * behind, so no handle is closed twice.
 */
#include "base/os/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace base::os {

std::string library_file_name(const std::string& name, std::optional<int> major) {
  // Tests whether a version was given, not its value: 0 still yields ".so.0".
  return "lib" + name + ".so" + (major ? "." + std::to_string(*major) : "");
}

Result<SharedLibrary> SharedLibrary::open(const std::vector<std::string>& names, Stay stay) {
  std::string why;
  // Local: the library's symbols serve only the lookups made through this handle.
  const int flags = RTLD_NOW | RTLD_LOCAL | (stay == Stay::kUntilExit ? RTLD_NODELETE : 0);
  for (const auto& name : names) {
    if (void* h = ::dlopen(name.c_str(), flags)) return SharedLibrary(h, name);
    // Read at once, since the next dl call may replace or clear the text.
    const char* e = ::dlerror();
    if (!why.empty()) why += "; ";
    why += e ? e : name + ": cannot be loaded";
  }
  return err(why.empty() ? "no library named" : why);
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), name_(std::move(other.name_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_) ::dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    name_ = std::move(other.name_);
  }
  return *this;
}

SharedLibrary::~SharedLibrary() {
  // For a library opened with kUntilExit this gives up the handle but leaves the library loaded.
  if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

}  // namespace base::os
