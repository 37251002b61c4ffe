// Per-monitor playback status and smart pause: what each monitor's wallpaper should do now, its
// publication to the wallpaper windows (tovask:state) and the main window (tovask:status), and
// the user's pause of everything.
#pragma once

#include <vector>

#include "state/payloads.h"
#include "wall/desktop_cover.h"
#include "wall/env.h"

namespace wall {

// One status per monitor of the shared state, in monitor order. Takes the shared-state lock only
// to read the monitors and the settings; reads the power state only when pauseOnBattery is on.
// The second form walks the windows only when the desktop changed since `cover`'s last walk.
std::vector<state::WallStatus> compute_wall_statuses(const Env& env);
std::vector<state::WallStatus> compute_wall_statuses(const Env& env, DesktopCover& cover);

// Stores the list in the shared state; when it differs from the stored one, sends tovask:state to
// each wallpaper window whose playing flag is new or changed, then tovask:status to main.
void publish_wall_statuses(const Env& env, const std::vector<state::WallStatus>& statuses);

// compute_wall_statuses, then publish_wall_statuses.
void refresh_wall_statuses(const Env& env);

// Flips pausedAll, saves, sends tovask:config and refreshes the statuses; the new value.
bool toggle_pause_all(const Env& env);

}  // namespace wall
