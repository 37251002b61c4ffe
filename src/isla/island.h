// The island as set-up, the settings command, the command rows and the updater use it: its
// window and style, its alerts and holds, its threads, and the clipboard history.
#pragma once

#include "isla/clip_history.h"
#include "isla/handover.h"
#include "isla/isla_state.h"
#include "isla/threads.h"
#include "isla/window.h"

namespace isla {

// isla_power's answer from a fresh power reading: {ac, pct}, or null without a usable battery
// reading.
base::Json isla_power_json(platform::Power& power);

}  // namespace isla
