// Standard base64 (RFC 4648 alphabet, with padding).
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace app {

// White space at the end is ignored; anything else that is not base64 is an error.
base::Result<std::string> decode_base64(std::string_view text);

}  // namespace app
