// The frames of a page's calls: the call a page's message carries, and the reply sent back.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "base/json.h"

namespace shell::web {

using base::Json;

struct PageCall {
  Json id;  // a whole number
  std::string command;
  Json args;  // an object
};

// The call in a page's message, or the frame that answers a malformed one.
std::variant<PageCall, std::string> read_call(std::string_view message);

// {"t":"reply","id":…,"ok":true,"value":…}, or "ok":false with "error".
std::string reply_frame(const Json& id, bool ok, const Json& value);

}  // namespace shell::web
