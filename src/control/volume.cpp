/*
 * Reads and changes the volume and mute of the default sound output. Each operation fetches the
 * endpoint volume afresh, so no device is held between calls and a new default output is picked up
 * by the next one. Reading falls back to the defaults of VolumeReading, while the setters turn a
 * missing output or a failed call into an error text.
 */
#include "control/volume.h"

#include <algorithm>

#include "state/lang.h"

namespace control {

namespace {
constexpr state::TextTriple kNoOutput{"No audio output", "Sin salida de audio", "Aucune sortie audio"};

base::Status status_of(const platform::ComStatus& s) {
  if (!s) return base::err(platform::com_text(s.error()));
  return {};
}

}  // namespace

std::unique_ptr<platform::AudioEndpointVolume> default_endpoint_volume(platform::Audio& audio) {
  auto enumerator = audio.create_enumerator();
  if (!enumerator) return nullptr;
  auto device = (*enumerator)->get_default_audio_endpoint(platform::AudioRole::kConsole);
  // A call that succeeds with an empty device counts as no output too, and must be caught before
  // the double dereference below.
  if (!device || !*device) return nullptr;
  auto volume = (**device).activate_endpoint_volume();
  if (!volume) return nullptr;
  return std::move(*volume);
}

VolumeReading read_volume(platform::Audio& audio) {
  VolumeReading r;
  auto volume = default_endpoint_volume(audio);
  if (!volume) return r;
  // The two reads are independent, so a failed level read still lets the mute be filled in, and
  // the other way round.
  if (auto level = volume->get_master_volume_level_scalar()) r.volume = *level;
  if (auto muted = volume->get_mute()) r.muted = *muted;
  return r;
}

base::Status set_volume_thread(platform::Audio& audio, float level) {
  auto volume = default_endpoint_volume(audio);
  if (!volume) return state::text_error(kNoOutput);
  // A level of 1.7 is set as 1.0 and -0.2 as 0.0.
  QB_TRY_OK(status_of(volume->set_master_volume_level_scalar(std::clamp(level, 0.0f, 1.0f))));
  // Raising the volume also unmutes; setting 0 leaves the mute alone. The volume is set by now,
  // so a failed unmute is not the change failing.
  if (level > 0) (void)volume->set_mute(false);
  return {};
}

base::Status set_mute_thread(platform::Audio& audio, bool muted) {
  auto volume = default_endpoint_volume(audio);
  if (!volume) return state::text_error(kNoOutput);
  return status_of(volume->set_mute(muted));
}

}  // namespace control
