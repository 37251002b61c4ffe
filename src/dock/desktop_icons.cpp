#include "dock/desktop_icons.h"

namespace dock {

// Desktop-icon restyling comes with the dock; until then the icon run reports a failure.
base::Result<int> set_public_desktop_mac_icons(platform::Platform&, bool) {
  return base::err("desktop icon restyling is not available in this build");
}

}  // namespace dock
