// A window made on its first show and afterwards only shown and hidden (the launcher, the start
// panel): re-placed on the monitor under the cursor at every show, focused and told it opened;
// it hides itself when it loses the focus, unless it was shown a moment before.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "shell/shell.h"
#include "spot/shown_stamp.h"
#include "state/event_name.h"

namespace spot {

// A focus loss this soon after a show is the show's own doing, not the user's.
inline constexpr std::chrono::milliseconds kFocusGrace{600};

struct OnDemandWindow {
  shell::WindowOptions options;
  // Where the window's top-left corner goes on a monitor, in physical pixels.
  platform::Point (*place)(const platform::DisplayMonitor& monitor) = nullptr;
  state::EventName opened;  // sent to the window, with null, after every show
  ShownStamp& shown;
};

// Made hidden, transparent, undecorated, on top, out of the taskbar, not resizable, at no
// given position; it takes the focus when shown.
shell::WindowOptions on_demand_options(std::string label, std::string page, std::string title, double width,
                                       double height);

// The monitor that holds the cursor, else the primary one; none when there is neither.
std::optional<platform::DisplayMonitor> cursor_monitor(platform::Platform& platform);

// Makes the window when it is missing, places it, stamps the show, shows and focuses it and
// sends it its open event. A window that cannot be made leaves it unshown, silently.
void show_on_demand(shell::Shell& shell, platform::Platform& platform, const OnDemandWindow& window);
// Hides the window when it exists.
void hide_on_demand(shell::Shell& shell, std::string_view label);
// Hides the window when it exists and reports itself visible; shows it in every other case.
void toggle_on_demand(shell::Shell& shell, platform::Platform& platform, const OnDemandWindow& window);
// A focus loss hides the window once the grace after a show has passed; other events do nothing.
void hide_on_focus_loss(shell::Shell& shell, std::string_view label, ShownStamp& shown, const shell::WindowEvent& event);

}  // namespace spot
