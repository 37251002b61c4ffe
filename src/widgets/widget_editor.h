// The widget editor window `wedit`, which lays the widget editor page over the whole primary
// monitor, and the commands that store the edited layout and feed the battery widgets.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "state/config.h"

namespace widgets {

inline constexpr const char* kEditorLabel = "wedit";

// Focuses the editor when it exists; otherwise makes it over the primary monitor's full bounds
// and focuses it. "No display" without a primary monitor, the shell's text when the window
// cannot be made. Waits for the event loop when called from another thread.
base::Status open_widget_editor(shell::Shell& shell, platform::Platform& platform);

// With a layout: stores it (and the grid flag when given) with the kinds it holds, saves and
// announces the settings. Then, layout or not, destroys the editor when it exists, in a job of the
// event loop that runs once this call has been answered. Called on the event-loop thread.
void widgets_save(shell::Shell& shell, std::optional<std::vector<state::WidgetItem>> layout, std::optional<bool> grid);

// null without a battery or with an unknown charge, else [<on mains>, <percent>].
base::Json battery_state(platform::Power& power);

}  // namespace widgets
