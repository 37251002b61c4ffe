// The island's music buttons: the service's desktop application when it is installed, its web
// player otherwise, both opened through Explorer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/platform.h"

namespace isla {

// What Explorer is given for "spotify" or "apple"; nullopt for any other service.
std::optional<std::string> music_target(platform::Files& files, std::string_view app);

// Starts Explorer with the service's target as its one argument, without waiting.
base::Status open_music(platform::Platform& platform, std::string_view app);

}  // namespace isla
