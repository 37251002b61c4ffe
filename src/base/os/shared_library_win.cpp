/*
 * Loads libraries as Windows modules, with handle_ owning one reference to the module. Names are
 * tried in order, and each failure adds its reason to the error text until one loads. symbol()
 * works on the held module, and the destructor or a move assignment gives the reference back; a
 * moved-from object holds null and does neither.
 */
#include "base/os/shared_library.h"

#include <utility>

#include "base/os/windows_support.h"

namespace base::os {

// The names of the libraries' own Windows builds: libcurl-4.dll, libtiff-6.dll.
std::string library_file_name(const std::string& name, std::optional<int> major) {
  return "lib" + name + (major ? "-" + std::to_string(*major) : "") + ".dll";
}

Result<SharedLibrary> SharedLibrary::open(const std::vector<std::string>& names, Stay stay) {
  std::string why;
  for (const auto& name : names) {
    const std::wstring wide = windows::to_wide(name);
    // A path's own folder is searched for the libraries it needs in turn.
    const bool is_path = name.find_first_of("/\\") != std::string::npos;
    if (HMODULE h = ::LoadLibraryExW(wide.c_str(), nullptr, is_path ? LOAD_WITH_ALTERED_SEARCH_PATH : 0)) {
      if (stay == Stay::kUntilExit) {
        // A module handle is the module's base address, so it can serve as the address to find the
        // module by. Once pinned, the module outlasts the FreeLibrary of this object.
        HMODULE pinned = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                             reinterpret_cast<const wchar_t*>(h), &pinned);
      }
      return SharedLibrary(h, name);
    }
    // Fetched before anything else runs, as later system calls may overwrite the last error.
    const std::string e = windows::last_error_text();
    if (!why.empty()) why += "; ";
    why += name + ": " + e;
  }
  // An empty list never enters the loop and so leaves no reason to report.
  return err(why.empty() ? "no library named" : why);
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), name_(std::move(other.name_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = std::exchange(other.handle_, nullptr);
    name_ = std::move(other.name_);
  }
  return *this;
}

SharedLibrary::~SharedLibrary() {
  if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::symbol(const char* name) const {
  return handle_ ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

}  // namespace base::os
