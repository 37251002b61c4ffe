// The Audio area over Core Audio: the MMDevice enumerator and the endpoint volume. The policy
// configuration class is undocumented and the build's headers do not declare it, so
// create_policy_config answers E_NOTIMPL.
#pragma once

#include "platform/audio.h"

namespace win32 {

class WinAudio final : public platform::Audio {
 public:
  platform::ComResult<std::unique_ptr<platform::AudioDeviceEnumerator>> create_enumerator() override;
  platform::ComResult<std::unique_ptr<platform::AudioPolicyConfig>> create_policy_config() override;
};

}  // namespace win32
