// The sim computer's radios as Windows.Devices.Radios lists them: a Wi-Fi and a Bluetooth
// radio, both on, until a test or a person changes them; the access Windows grants to switching
// them; and faults on every call (device_faults.h; on the synchronous property reads any fault is
// a failure). A change the user makes in Windows goes through the control operations.
//
//   radios        {radios: [{kind: "wifi"|"bluetooth"|"broadband"|"fm"|"other", on}]}  the list anew
//   radio_switch  {kind: "wifi"|"bluetooth", on}   the first radio of that kind, as the user would
//   radio_access  {status: "allowed"|"denied_by_user"|"denied_by_system"|"unspecified"}
//   radio_fault   {call, kind, ms?, count?}       calls: kCalls below
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/json.h"
#include "platform/radios.h"
#include "platform/sim/device_faults.h"

namespace sim {

class Notifier;
class SimPlatform;

class SimRadioApi final : public platform::RadioApi {
 public:
  static constexpr std::string_view kCalls[] = {"request_access", "get_radios", "kind", "state", "set_state_call", "set_state"};

  SimRadioApi(Notifier& notifier, base::Clock& clock);

  base::Result<platform::Async<int>> request_access() override;
  base::Result<platform::Async<platform::RadioList>> get_radios() override;

  struct RadioSpec {
    int kind = platform::kRadioKindWifi;
    bool on = true;
  };
  void set_radios(const std::vector<RadioSpec>& radios);
  // The first radio of `kind` switched by the user; an error when there is none.
  base::Status switch_radio(int kind, bool on);
  void set_access(int status);
  base::Status set_fault(const base::Json& args);
  // Whether the first radio of `kind` is on; nullopt when there is none.
  std::optional<bool> radio_on(int kind);
  base::Json snapshot();

  // ---- for the radio objects
  base::Result<int> read(std::uint64_t id, bool state);
  base::Result<platform::Async<int>> request_state(std::uint64_t id, int state);

 private:
  struct Entry {
    std::uint64_t id = 0;
    int kind = 0;
    int state = platform::kRadioOn;
  };
  Entry* find_locked(std::uint64_t id);

  Notifier& notifier_;
  base::Clock& clock_;
  std::mutex mu_;  // guards everything below
  std::vector<Entry> radios_;
  int access_ = platform::kRadioAccessAllowed;
  DeviceFaults faults_{kCalls};
  std::uint64_t next_id_ = 1;
};

// The radio_* control operations; nullopt for the other operations.
std::optional<base::Result<base::Json>> apply_radio_control(SimPlatform& sim, std::string_view op, const base::Json& args);

}  // namespace sim
