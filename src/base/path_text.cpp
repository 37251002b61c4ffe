#include "base/path_text.h"

#include <type_traits>

#include "base/utf16.h"

namespace base {
namespace fs = std::filesystem;

namespace {

static_assert(sizeof(fs::path::value_type) == sizeof(char) || sizeof(fs::path::value_type) == sizeof(char16_t),
              "paths are bytes or UTF-16");

// The native string of a path as UTF-8; a template so that only the branch of this system's
// string type is compiled.
template <class Native>
std::string native_text(const Native& native) {
  if constexpr (std::is_same_v<typename Native::value_type, char>) {
    return native;
  } else {
    return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()));
  }
}

template <class Native>
Native native_of(std::string_view text) {
  if constexpr (std::is_same_v<typename Native::value_type, char>) {
    return Native(text);
  } else {
    const std::u16string wide = utf8_to_utf16(text);
    return Native(wide.begin(), wide.end());
  }
}

}  // namespace

fs::path to_path(std::string_view text) { return fs::path(native_of<fs::path::string_type>(text)); }

std::string path_text(const fs::path& path) { return native_text(path.native()); }

std::string generic_path_text(const fs::path& path) {
  return native_text(path.generic_string<fs::path::value_type>());
}

}  // namespace base
