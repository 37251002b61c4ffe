#include "base/os/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace base::os {

Result<SharedLibrary> SharedLibrary::open(const std::vector<std::string>& names) {
  std::string why;
  for (const auto& name : names) {
    // Local: the library's symbols serve only the lookups made through this handle.
    if (void* h = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) return SharedLibrary(h, name);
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
  if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

}  // namespace base::os
