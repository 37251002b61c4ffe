// Core Audio as the control centre uses it: the MMDevice enumerator (the default render
// endpoint of a role, the active render endpoints, their ids and friendly names), the endpoint
// volume of a device, and the policy-configuration class that makes an endpoint the default.
// Every call answers as the COM method does: a value, or its HRESULT with the error object's
// description.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace platform {

// A failed COM call.
struct ComError {
  std::uint32_t hr = 0;
  std::string message;  // the error's description; empty when it has none
};

template <class T>
class ComResult {
 public:
  ComResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  ComResult(ComError e) : v_(std::in_place_index<1>, std::move(e)) {}
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& operator*() { return std::get<0>(v_); }
  T* operator->() { return &std::get<0>(v_); }
  const ComError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, ComError> v_;
};
using ComStatus = ComResult<std::monostate>;
inline ComStatus com_ok() { return std::monostate{}; }

// The code as "0x" and eight upper-case hexadecimal digits.
inline std::string hresult_text(std::uint32_t hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}
// The message without trailing white space; the code when there is none.
inline std::string com_message(const ComError& e) {
  const auto end = e.message.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return hresult_text(e.hr);
  return e.message.substr(0, end + 1);
}
// The message, a space and the code in parentheses; the code alone when there is no message.
inline std::string com_text(const ComError& e) {
  const std::string code = hresult_text(e.hr);
  if (e.message.find_last_not_of(" \t\r\n") == std::string::npos) return code;
  return com_message(e) + " (" + code + ")";
}

// ERole.
enum class AudioRole : std::uint8_t { kConsole = 0, kMultimedia = 1, kCommunications = 2 };

// IAudioEndpointVolume.
class AudioEndpointVolume {
 public:
  virtual ~AudioEndpointVolume() = default;
  virtual ComResult<float> get_master_volume_level_scalar() = 0;
  virtual ComStatus set_master_volume_level_scalar(float level) = 0;  // no event context
  virtual ComResult<bool> get_mute() = 0;
  virtual ComStatus set_mute(bool muted) = 0;
};

// IMMDevice.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual ComResult<std::u16string> get_id() = 0;
  // OpenPropertyStore(STGM_READ), GetValue(PKEY_Device_FriendlyName), PropVariantToBSTR.
  virtual ComResult<std::u16string> friendly_name() = 0;
  // Activate for IAudioEndpointVolume.
  virtual ComResult<std::unique_ptr<AudioEndpointVolume>> activate_endpoint_volume() = 0;
};

// IMMDeviceCollection.
class AudioDeviceCollection {
 public:
  virtual ~AudioDeviceCollection() = default;
  virtual ComResult<std::uint32_t> get_count() = 0;
  virtual ComResult<std::unique_ptr<AudioDevice>> item(std::uint32_t index) = 0;  // null: no device
};

// IMMDeviceEnumerator.
class AudioDeviceEnumerator {
 public:
  virtual ~AudioDeviceEnumerator() = default;
  // GetDefaultAudioEndpoint(eRender, role); null: no device.
  virtual ComResult<std::unique_ptr<AudioDevice>> get_default_audio_endpoint(AudioRole role) = 0;
  // EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE).
  virtual ComResult<std::unique_ptr<AudioDeviceCollection>> enum_active_render_endpoints() = 0;
};

// IPolicyConfig.
class AudioPolicyConfig {
 public:
  virtual ~AudioPolicyConfig() = default;
  virtual ComStatus set_default_endpoint(const std::u16string& id, AudioRole role) = 0;
};

class Audio {
 public:
  virtual ~Audio() = default;
  // CoCreateInstance of the MMDevice enumerator, and of the policy-configuration client queried
  // for IPolicyConfig.
  virtual ComResult<std::unique_ptr<AudioDeviceEnumerator>> create_enumerator() = 0;
  virtual ComResult<std::unique_ptr<AudioPolicyConfig>> create_policy_config() = 0;
};

}  // namespace platform
