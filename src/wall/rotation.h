// Wallpaper rotation: every assigned monitor gets the next wallpaper of the pool (the library, or
// the favourites when rotating favourites and at least two are in the library), in library order
// or scattered.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "state/config.h"
#include "state/item.h"
#include "wall/env.h"

namespace wall {

struct RotationChange {
  std::uint64_t monitor = 0;
  state::Item item;
};

// The changes of one rotation, in the order of the assignments; nothing when the pool has fewer
// than two items. Entries whose key is not a monitor index are left alone.
std::optional<std::vector<RotationChange>> plan_rotation(const std::vector<state::Item>& library,
                                                         const state::Config& config, std::uint64_t seed);

// The scattering seed of a rotation at `now`: nanoseconds since 1970 divided by 7, 1 before 1970.
std::uint64_t rotation_seed(std::chrono::system_clock::time_point now);

// One rotation: changes the assignments and saves them, sends tovask:load to each changed
// monitor's window, raises the island alert and sends tovask:config.
void rotate_wallpapers(const Env& env);

}  // namespace wall
