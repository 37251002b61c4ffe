#include "dock/taskbar_hide.h"

namespace dock {

// Taskbar hiding comes with the dock; until then nothing is ever hidden or backed up.
bool taskbar_hidden_backup_exists(const std::filesystem::path&) { return false; }

void set_taskbar_hidden(platform::Platform&, const std::filesystem::path&, bool) {}

}  // namespace dock
