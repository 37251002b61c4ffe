/*
 * Reaches the playback devices and their volume through a chain of small wrappers over Core Audio.
 * create_enumerator enters COM and yields an enumerator; that gives the default device or a
 * collection, a collection gives devices, and a device gives its volume control. A wrapper holds
 * its own COM reference, so it stays usable after the one it came from is gone. A failing HRESULT
 * is turned into a ComError straight after the call, while the thread's error object still belongs
 * to it.
 */
#include "platform/win32/win_audio.h"

// This unit defines the Core Audio GUIDs and property keys it uses (the import libraries hold
// none of them); it is kept out of the unity batches so that the definition stays here.
#include <windows.h>
#include <initguid.h>
#include <endpointvolume.h>
#include <functiondiscoverykeys_devpkey.h>
#include <mmdeviceapi.h>
#include <oleauto.h>

#include "platform/win32/text.h"

namespace win32 {
namespace {

using platform::ComError;
using platform::ComResult;
using platform::ComStatus;

// The failure with the thread's error object's description, when there is one.
ComError com_error(HRESULT hr) {
  // The code alone is a complete answer: message stays empty when no description can be had.
  ComError e{static_cast<std::uint32_t>(hr), {}};
  IErrorInfo* info = nullptr;
  // GetErrorInfo hands the error object over and clears it from the thread, so the description can
  // be fetched once and the reference must be released here.
  if (GetErrorInfo(0, &info) == S_OK && info) {
    BSTR text = nullptr;
    // A BSTR carries its own length, hence SysStringLen. SysFreeString accepts null, so a failed
    // GetDescription needs no branch of its own.
    if (SUCCEEDED(info->GetDescription(&text)) && text) e.message = narrow(std::wstring_view(text, SysStringLen(text)));
    SysFreeString(text);
    info->Release();
  }
  return e;
}

// wchar_t is 16 bits on Windows, so the units are copied one for one and surrogate pairs stay
// intact. The result is a copy, which lets callers free the source at once.
std::u16string u16(const wchar_t* w, std::size_t n) { return std::u16string(reinterpret_cast<const char16_t*>(w), n); }

class Volume final : public platform::AudioEndpointVolume {
 public:
  explicit Volume(Com<IAudioEndpointVolume> v) : v_(std::move(v)) {}
  ComResult<float> get_master_volume_level_scalar() override {
    float level = 0;
    if (HRESULT hr = v_->GetMasterVolumeLevelScalar(&level); FAILED(hr)) return com_error(hr);
    return level;
  }
  ComStatus set_master_volume_level_scalar(float level) override {
    // The scalar runs from 0.0 to 1.0. The null event context means that change notifications
    // carry no GUID by which a listener could tell this caller's own changes.
    if (HRESULT hr = v_->SetMasterVolumeLevelScalar(level, nullptr); FAILED(hr)) return com_error(hr);
    return platform::com_ok();
  }
  ComResult<bool> get_mute() override {
    BOOL muted = FALSE;
    if (HRESULT hr = v_->GetMute(&muted); FAILED(hr)) return com_error(hr);
    return muted != FALSE;
  }
  ComStatus set_mute(bool muted) override {
    if (HRESULT hr = v_->SetMute(muted, nullptr); FAILED(hr)) return com_error(hr);
    return platform::com_ok();
  }

 private:
  Com<IAudioEndpointVolume> v_;
};

class Device final : public platform::AudioDevice {
 public:
  explicit Device(Com<IMMDevice> d) : d_(std::move(d)) {}
  ComResult<std::u16string> get_id() override {
    LPWSTR id = nullptr;
    if (HRESULT hr = d_->GetId(&id); FAILED(hr)) return com_error(hr);
    // GetId allocates the string for the caller, so it is copied before CoTaskMemFree.
    std::u16string out = u16(id, wcslen(id));
    CoTaskMemFree(id);
    return out;
  }
  ComResult<std::u16string> friendly_name() override {
    Com<IPropertyStore> store;
    if (HRESULT hr = d_->OpenPropertyStore(STGM_READ, store.put()); FAILED(hr)) return com_error(hr);
    PROPVARIANT v;
    PropVariantInit(&v);
    // A property the store does not hold still counts as success, with the type VT_EMPTY. The type
    // check below therefore decides whether there is a name.
    if (HRESULT hr = store->GetValue(PKEY_Device_FriendlyName, &v); FAILED(hr)) return com_error(hr);
    // The name is a wide string (these headers lack PropVariantToBSTR, which would copy it).
    if (v.vt != VT_LPWSTR || !v.pwszVal) {
      PropVariantClear(&v);
      return ComError{static_cast<std::uint32_t>(TYPE_E_TYPEMISMATCH), {}};
    }
    // The characters belong to the variant: copy first, clear after.
    std::u16string out = u16(v.pwszVal, wcslen(v.pwszVal));
    PropVariantClear(&v);
    return out;
  }
  ComResult<std::unique_ptr<platform::AudioEndpointVolume>> activate_endpoint_volume() override {
    Com<IAudioEndpointVolume> v;
    if (HRESULT hr = d_->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, v.put_void()); FAILED(hr))
      return com_error(hr);
    return std::unique_ptr<platform::AudioEndpointVolume>(std::make_unique<Volume>(std::move(v)));
  }

 private:
  Com<IMMDevice> d_;
};

class Collection final : public platform::AudioDeviceCollection {
 public:
  explicit Collection(Com<IMMDeviceCollection> c) : c_(std::move(c)) {}
  ComResult<std::uint32_t> get_count() override {
    UINT n = 0;
    if (HRESULT hr = c_->GetCount(&n); FAILED(hr)) return com_error(hr);
    return std::uint32_t{n};
  }
  ComResult<std::unique_ptr<platform::AudioDevice>> item(std::uint32_t index) override {
    Com<IMMDevice> d;
    if (HRESULT hr = c_->Item(index, d.put()); FAILED(hr)) return com_error(hr);
    // Success without a device is passed on as an empty pointer, so callers test the pointer as
    // well as the result.
    if (!d) return std::unique_ptr<platform::AudioDevice>();
    return std::unique_ptr<platform::AudioDevice>(std::make_unique<Device>(std::move(d)));
  }

 private:
  Com<IMMDeviceCollection> c_;
};

class Enumerator final : public platform::AudioDeviceEnumerator {
 public:
  explicit Enumerator(Com<IMMDeviceEnumerator> e) : e_(std::move(e)) {}
  ComResult<std::unique_ptr<platform::AudioDevice>> get_default_audio_endpoint(platform::AudioRole role) override {
    Com<IMMDevice> d;
    // The role is cast by number, so AudioRole must keep ERole's values: 0 console, 1 multimedia,
    // 2 communications.
    const HRESULT hr = e_->GetDefaultAudioEndpoint(eRender, static_cast<ERole>(role), d.put());
    // A machine with no playback device is an ordinary state, answered as success with an empty
    // pointer. The test must precede FAILED, which is also true of this code.
    if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return std::unique_ptr<platform::AudioDevice>();
    if (FAILED(hr)) return com_error(hr);
    return std::unique_ptr<platform::AudioDevice>(std::make_unique<Device>(std::move(d)));
  }
  ComResult<std::unique_ptr<platform::AudioDeviceCollection>> enum_active_render_endpoints() override {
    Com<IMMDeviceCollection> c;
    // Disabled, unplugged and absent devices are left out. With none active the call still
    // succeeds, and the collection counts 0.
    if (HRESULT hr = e_->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, c.put()); FAILED(hr)) return com_error(hr);
    return std::unique_ptr<platform::AudioDeviceCollection>(std::make_unique<Collection>(std::move(c)));
  }

 private:
  Com<IMMDeviceEnumerator> e_;
};

}  // namespace

ComResult<std::unique_ptr<platform::AudioDeviceEnumerator>> WinAudio::create_enumerator() {
  // CoCreateInstance needs COM initialised on the calling thread and otherwise fails with
  // CO_E_NOTINITIALIZED.
  ensure_sta();
  Com<IMMDeviceEnumerator> e;
  if (HRESULT hr = CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator, e.put_void());
      FAILED(hr))
    return com_error(hr);
  return std::unique_ptr<platform::AudioDeviceEnumerator>(std::make_unique<Enumerator>(std::move(e)));
}

ComResult<std::unique_ptr<platform::AudioPolicyConfig>> WinAudio::create_policy_config() {
  return ComError{static_cast<std::uint32_t>(E_NOTIMPL), "IPolicyConfig is not part of this build"};
}

}  // namespace win32
