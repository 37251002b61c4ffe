// The setting `desktopMacIcons`: the user's desktop restyled or restored, then the public
// desktop through an elevated copy of this program.
#pragma once

#include "base/result.h"

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace dock {

// The public desktop's step: this program started elevated in its icon run; its exit code is
// the count. Refused before the prompt when ordinary users may change this program's folder.
base::Result<int> elevated_public_mac_icons(platform::Platform& platform, bool on);

// Restyles (on) or restores (off) both desktops, one call at a time; stores, saves and announces
// the setting when the user's desktop succeeded. The public step's failure is the reply only
// when the user's desktop changed nothing. Returns the count of changed shortcuts.
base::Result<int> set_desktop_icons(shell::Shell& shell, platform::Platform& platform, bool on);

}  // namespace dock
