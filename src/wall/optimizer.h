// Lighter copies of imported videos. Imports ask for one per new video; making them (FFmpeg or
// the system's transcoder, on a thread per video) comes with the video optimisation.
#pragma once

#include <string>

#include "wall/env.h"

namespace wall {

// Starts making a lighter copy of video item `id` in the background. `report_light`: tell the
// main window when the video needs none. Returns at once.
void spawn_video_optimizer(const Env& env, const std::string& id, bool report_light);

}  // namespace wall
