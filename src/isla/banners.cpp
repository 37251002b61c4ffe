#include "isla/banners.h"

namespace isla {

// Banner suppression comes with the notification mirror; until then there is never a backup.
bool banner_backup_exists() { return false; }

void restore_notif_banners(platform::Platform&) {}

}  // namespace isla
