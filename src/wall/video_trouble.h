// Videos the wallpaper page cannot play. The page reports the failure of the video its window
// shows; the person hears of it in the main window once per file, and the optimiser makes a
// playable copy whatever the video's size. The import tells of such videos itself and marks them
// here, so a failure that follows says nothing twice.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/shell.h"
#include "wall/env.h"

namespace wall {

// The page of the window `caller_label`, as the shell bound it to the calling page, could not
// play item `id`. Only a wallpaper window's report of a user's video it shows counts: anything
// else fails with "Not found" and does nothing.
base::Status wall_video_failed(const Env& env, std::string_view caller_label, const std::string& id);

// Marks the file `src` of item `id` as told of; true when it was not marked yet.
bool mark_video_told(shell::Shell& shell, const std::string& id, const std::string& src);

}  // namespace wall
