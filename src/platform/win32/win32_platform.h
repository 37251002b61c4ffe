// The platform on Windows: every area of the interface, each with the calls it names (or, for
// the areas listed in unbuilt.h, failing with the interface's error).
#pragma once

#include <memory>

#include "platform/platform.h"

namespace win32 {

std::unique_ptr<platform::Platform> make_platform();

}  // namespace win32
