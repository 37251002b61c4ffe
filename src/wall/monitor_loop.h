// The wallpaper monitor thread: every 400 ms it recomputes and publishes the statuses of every
// monitor (smart pause) and runs the timer of the automatic rotation.
#pragma once

#include <chrono>
#include <stop_token>

#include "wall/desktop_cover.h"
#include "wall/env.h"

namespace wall {

inline constexpr std::chrono::milliseconds kMonitorTick{400};

// The rotation timer between ticks, and the monitors' coverage of the last walk.
struct MonitorLoopState {
  std::chrono::nanoseconds rotation_start{};
  DesktopCover cover;
};

// One tick: statuses computed and published, then the rotation when its period has passed
// (max(rotateMinutes, 1) minutes while rotateEnabled is on and pausedAll is off).
void monitor_tick(const Env& env, MonitorLoopState& state);

// The thread's body: a tick every 400 ms of the env's clock until `stop` is requested. The first
// statuses go out 400 ms after it starts.
void wall_monitor_loop(const Env& env, std::stop_token stop);

}  // namespace wall
