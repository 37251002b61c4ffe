// The active sound outputs, with the default one marked, and making another output the default
// for all three audio roles. Each body runs on the sound worker of DeviceCalls.
#pragma once

#include <string>

#include "base/json.h"
#include "base/result.h"
#include "platform/audio.h"
#include "shell/shell.h"

namespace platform {
class Platform;
}

namespace control {

// [{"default","id","name"}...] in the order Core Audio lists the active render endpoints; the
// failed call's message when the list cannot be taken.
base::Result<base::Json> audio_list_thread(platform::Audio& audio);
// The console, multimedia and communications roles in turn; the first failure stops there.
base::Status set_default_audio_thread(platform::Audio& audio, const std::string& id);

// The commands' work: "error" for a thread that ended abnormally, and a time-out text for one
// that did not end in time.
base::Result<base::Json> control_audio_list(shell::Shell& shell, platform::Platform& platform);
base::Status control_audio_default(shell::Shell& shell, platform::Platform& platform, const std::string& id);

}  // namespace control
