// Windows.Devices.Radios: the machine's radios, their states and switching them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/devices.h"

namespace platform {

// RadioKind.
inline constexpr int kRadioKindWifi = 1;
inline constexpr int kRadioKindBluetooth = 3;
// RadioState.
inline constexpr int kRadioOn = 1;
inline constexpr int kRadioOff = 2;
// RadioAccessStatus: 0 Unspecified, 1 Allowed, 2 DeniedByUser, 3 DeniedBySystem.
inline constexpr int kRadioAccessAllowed = 1;

// A failure of a WinRT call as the platform reports it: its message, then the HRESULT as
// " (0x" and eight upper-case digits ")"; the HRESULT alone when there is no message.
inline std::string hresult_text(std::string_view message, std::uint32_t hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  return message.empty() ? std::string(code) : std::string(message) + " (" + code + ")";
}
// A wait that ran out of time fails with HRESULT_FROM_WIN32(ERROR_TIMEOUT).
inline constexpr std::uint32_t kHresultTimeout = 0x800705B4;

// One Windows.Devices.Radios.Radio; its properties read the radio's state at the time of the call.
class Radio {
 public:
  virtual ~Radio() = default;
  virtual base::Result<int> kind() = 0;   // Kind
  virtual base::Result<int> state() = 0;  // State
  // SetStateAsync: the call may fail at once; the operation yields the RadioAccessStatus.
  virtual base::Result<Async<int>> set_state(int state) = 0;
};

using RadioList = std::vector<std::unique_ptr<Radio>>;

// The statics of Windows.Devices.Radios.Radio. Callers run on a thread of the multithreaded
// apartment.
class RadioApi {
 public:
  virtual ~RadioApi() = default;
  virtual base::Result<Async<int>> request_access() = 0;     // RequestAccessAsync -> RadioAccessStatus
  virtual base::Result<Async<RadioList>> get_radios() = 0;   // GetRadiosAsync, in Windows' order
};

}  // namespace platform
