// The retrying extraction of one item's icon, on a thread of its own.
#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "base/clock.h"
#include "platform/platform.h"

namespace dock {

// Up to three tries of shell_item_icon, sleeping 200, 400 and 600 ms after the first, second
// and third failure (the shell may not be ready yet); nothing when all fail or `stop` comes.
std::optional<platform::Image> icon_extract_thread(platform::Platform& platform, const std::string& path,
                                                   base::Clock& clock, std::stop_token stop);

// Runs icon_extract_thread on a new thread, which the call owns, and waits for it to end. A
// thread that cannot start or ends by an exception gives nothing.
std::optional<platform::Image> extract_icon_on_own_thread(platform::Platform& platform, const std::string& path,
                                                          base::Clock& clock);

}  // namespace dock
