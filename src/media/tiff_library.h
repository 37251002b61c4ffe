// libtiff, loaded when a TIFF picture is first read rather than with the program: no start reads
// one, and libtiff with the compression libraries it brings was most of what was left to load
// at start.
#pragma once

#include <tiffio.h>

#include <optional>
#include <string>
#include <vector>

#include "base/os/shared_library.h"
#include "base/result.h"

namespace media {

// Every function the TIFF reader calls.
#define QB_MEDIA_TIFF_FUNCTIONS(X)                                                                     \
  X(TIFFOpenOptionsAlloc) X(TIFFOpenOptionsFree) X(TIFFOpenOptionsSetErrorHandlerExtR)                 \
  X(TIFFOpenOptionsSetWarningHandlerExtR) X(TIFFOpenOptionsSetMaxSingleMemAlloc) X(TIFFClientOpenExt) \
  X(TIFFClose) X(TIFFGetField) X(TIFFGetFieldDefaulted) X(TIFFIsTiled) X(TIFFScanlineSize)             \
  X(TIFFReadScanline) X(TIFFRGBAImageOK) X(TIFFRGBAImageBegin) X(TIFFRGBAImageGet) X(TIFFRGBAImageEnd)

// The loaded library and its functions, typed as the header declares them.
struct TiffLibrary {
#define QB_MEDIA_TIFF_POINTER(name) decltype(&::name) name = nullptr;
  QB_MEDIA_TIFF_FUNCTIONS(QB_MEDIA_TIFF_POINTER)
#undef QB_MEDIA_TIFF_POINTER
  std::optional<base::os::SharedLibrary> library;
};

// Loads the first of `names` that loads and has every function.
base::Result<TiffLibrary> load_tiff(const std::vector<std::string>& names);

// The library this was built against, loaded on the first call and kept for the process; a
// failure is tried again on the next call. Thread-safe.
base::Result<const TiffLibrary*> tiff_library();

}  // namespace media
