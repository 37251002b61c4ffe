#include "widgets/click_watcher.h"

namespace widgets {

// Arrives with the desktop widgets; nothing to watch until then.
void widget_click_watcher(shell::Shell&, platform::Platform&, std::stop_token) {}

}  // namespace widgets
