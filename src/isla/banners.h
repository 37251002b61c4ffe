// Notification-banner suppression: the backup of the banner settings and its restoration.
#pragma once

namespace platform {
class Platform;
}

namespace isla {

// True when the backup of the banner settings (notif_banner_backup.txt) exists.
bool banner_backup_exists();
// Puts back every banner setting the backup holds and deletes the backup; failures ignored.
void restore_notif_banners(platform::Platform& platform);

}  // namespace isla
