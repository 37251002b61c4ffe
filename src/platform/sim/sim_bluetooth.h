// The sim's Bluetooth devices as Windows' Plug and Play manager lists them, and the answer of
// the sim's PowerShell to the Bluetooth device query (Get-PnpDevice -Class Bluetooth -Status
// OK, names of the BTHENUM\DEV_* and BTHLE\DEV_* entries, ConvertTo-Json -Compress). A person
// or a test pairs, connects and removes devices, and can make the answers slow, hang or fail.
//
//   bluetooth_pair    {name, le?}                 -> {id}  paired and connected
//   bluetooth_connect {id, connected?}            -> {}    (connected by default)
//   bluetooth_remove  {id}                        -> {}
//   bluetooth_answers {delayMs?, hang?, fault?}   -> {}    fault: "none", "fail" (exit code 1,
//                                                          nothing printed) or "garbage" (not JSON);
//                                                          keys left out stay as they are
//
// An answer waits without holding the sim's model lock; a hung or slow one ends when the run's
// time limit passes, as a real program would be ended, or when the hang is lifted.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/system.h"

namespace sim {

class Notifier;
class SimPlatform;

class SimBluetooth {
 public:
  explicit SimBluetooth(Notifier& notifier) : notifier_(notifier) {}
  ~SimBluetooth();

  // Paired and connected; the device's instance id.
  base::Result<std::string> pair(const std::string& name, bool le);
  base::Status connect(const std::string& id, bool connected);
  base::Status remove(const std::string& id);
  struct Answers {
    std::uint32_t delay_ms = 0;
    bool hang = false;
    std::string fault = "none";
  };
  void set_answers(const Answers& a);
  Answers answers();

  // PowerShell's output for the Bluetooth device query; nullopt for any other command line.
  std::optional<platform::RunOutput> answer(const platform::RunRequest& req);
  base::Json snapshot();

  // The paired devices as Windows.Devices.Enumeration finds them (sim_bluetooth_winrt.h), in
  // the order they were paired; `le` for Low Energy ones.
  struct Paired {
    std::string id;
    std::string name;
    bool le = false;
    bool connected = false;
  };
  std::vector<Paired> paired();

 private:
  struct Device {
    std::string id;
    std::string name;
    bool connected = true;
  };
  std::string listing() const;  // under mu_

  Notifier& notifier_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Device> devices_;
  Answers answers_;
  int waiting_ = 0;  // answers under way
  bool closing_ = false;
  std::uint64_t next_address_ = 0x0016B8A1C2D0;
};

// The bluetooth_* control operations; nullopt for the other operations.
std::optional<base::Result<base::Json>> apply_bluetooth_control(SimPlatform& sim, std::string_view op, const base::Json& args);

}  // namespace sim
