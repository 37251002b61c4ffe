// The wallpaper windows: one per monitor, labelled wall-<index>, showing wall.html and pinned in
// the desktop's own layer behind the desktop icons and below every application window.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "state/app_state.h"
#include "wall/env.h"

namespace wall {

// Makes sure monitor `index` has its wallpaper window. An existing window is left as it is; a new
// one is created hidden and pinned behind the icons, in either layout of the desktop. When it
// cannot be pinned, the new window is closed again and the error returned, so that a later call
// tries afresh. Holds the shared-state lock only to copy the monitor's rectangle; may run on any
// thread.
base::Status attach_wall_window(const Env& env, std::uint64_t index);

// Closes the monitor's wallpaper window when there is one.
void close_wall_window(shell::Shell& shell, std::uint64_t index);

// The library item assigned to the monitor, or none. Called with the lock held (or on a record
// not shared yet).
std::optional<state::Item> wallpaper_for_monitor(const state::AppStateData& data, std::uint64_t index);

// The reply to the wallpaper page's start-up call, for the window `caller_label` as the shell
// knows it: {item, playing, config, primary}.
base::Json wall_ready(shell::Shell& shell, std::string_view caller_label);

}  // namespace wall
