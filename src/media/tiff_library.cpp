#include "media/tiff_library.h"

#include <mutex>

namespace media {

base::Result<TiffLibrary> load_tiff(const std::vector<std::string>& names) {
  QB_TRY(lib, base::os::SharedLibrary::open(names));
  TiffLibrary tiff;
  std::string missing;
#define QB_MEDIA_TIFF_RESOLVE(name)                                          \
  tiff.name = reinterpret_cast<decltype(tiff.name)>(lib->symbol(#name)); \
  if (!tiff.name) missing += std::string(missing.empty() ? "" : ", ") + #name;
  QB_MEDIA_TIFF_FUNCTIONS(QB_MEDIA_TIFF_RESOLVE)
#undef QB_MEDIA_TIFF_RESOLVE
  if (!missing.empty()) return base::err(lib->name() + " has no " + missing);
  tiff.library.emplace(std::move(*lib));
  return tiff;
}

base::Result<const TiffLibrary*> tiff_library() {
  static std::mutex mu;
  // Never unloaded: a decoding thread may still be in it while the process ends.
  static const TiffLibrary* loaded = nullptr;
  std::lock_guard lock(mu);
  if (!loaded) {
    // The open options came with the library's ABI version 6.
    auto tiff = load_tiff({base::os::library_file_name("tiff", 6), base::os::library_file_name("tiff")});
    if (!tiff) return base::err("TIFF: the library cannot be loaded: " + tiff.error());
    loaded = new TiffLibrary(std::move(*tiff));
  }
  return loaded;
}

}  // namespace media
