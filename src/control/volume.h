// The master volume and mute of the default sound output (the console role's render endpoint),
// as the control centre reads and sets them; each body runs on the sound worker of DeviceCalls.
#pragma once

#include <memory>
#include <optional>

#include "base/result.h"
#include "platform/audio.h"

namespace control {

// The default output's endpoint volume; none without a default output or when an interface
// cannot be made.
std::unique_ptr<platform::AudioEndpointVolume> default_endpoint_volume(platform::Audio& audio);

struct VolumeReading {
  std::optional<float> volume;  // none without a default output or when it cannot be read
  bool muted = false;           // false when unknown
};
VolumeReading read_volume(platform::Audio& audio);

// The level clamped to 0..1; a level above 0 also unmutes, whose failure is not reported.
// "No audio output" without a default output, else the failed call's text.
base::Status set_volume_thread(platform::Audio& audio, float level);
base::Status set_mute_thread(platform::Audio& audio, bool muted);

}  // namespace control
