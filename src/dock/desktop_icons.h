// Restyling the icons of the public desktop, run elevated.
#pragma once

#include "base/result.h"

namespace platform {
class Platform;
}

namespace dock {

// Restyles (on) or restores (off) the public desktop's shortcuts. The number is the elevated
// run's exit code, which the calling instance reads back.
base::Result<int> set_public_desktop_mac_icons(platform::Platform& platform, bool on);

}  // namespace dock
