// What the dock shows: its items in display order with the dock's look settings, built from the
// fixed items, the user's pins, the running applications and the two fixed places.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/shell.h"
#include "state/lang.h"
#include "state/payloads.h"

namespace dock {

// What a dock state is built from, but for the files of the pins and the Downloads folder: the
// dock's settings, the UI language, the desktop's windows (by their change count, which the one in
// front also moves), the shell's windows and whether the main one is shown. While two readings are
// equal and those files stay as they were, two builds give the same state.
struct DockStamp {
  std::uint64_t desktop = 0;
  std::uint64_t shell_windows = 0;
  bool main_visible = false;
  state::UiLang lang{};
  std::vector<std::string> pinned;
  std::uint32_t size = 0;
  bool magnify = false, mac = false, glass_icons = false;
  std::string autohide, position, tint, tint_color;
  float mag_level = 0;  // a magLevel that is not a number never equals itself
  friend bool operator==(const DockStamp&, const DockStamp&) = default;
};
// Read before the build it stands for, so that a change made meanwhile shows at the next reading.
DockStamp dock_stamp(shell::Shell& shell, platform::Platform& platform);

// Never fails: every lookup that fails falls through to the next rule.
state::DockState build_dock_state(shell::Shell& shell, platform::Platform& platform);
// Sends a fresh state with dock:state to the window `dock` when it exists.
void refresh_dock(shell::Shell& shell, platform::Platform& platform);

}  // namespace dock
