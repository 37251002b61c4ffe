// The desktop widgets' click watcher, as set-up starts it.
#pragma once

#include <stop_token>

namespace platform {
class Platform;
}
namespace shell {
class Shell;
}

namespace widgets {

// Body of the widget-click thread: turns a short click on bare desktop over a widget into its
// action; returns when `stop` is requested.
void widget_click_watcher(shell::Shell& shell, platform::Platform& platform, std::stop_token stop);

}  // namespace widgets
