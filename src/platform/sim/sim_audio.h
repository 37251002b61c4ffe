// The sim's sound outputs as Core Audio shows them: render endpoints (id, friendly name, active
// or not, volume and mute of each) with a default endpoint per role. A person or a test adds,
// removes and changes endpoints, picks the defaults, and can make any call fail (fail points
// "audio_*") or hang until it is let go (set_hung with the same names).
//
// An interface handed out keeps naming its endpoint; once that endpoint is gone its calls fail
// as a device that was unplugged.
#pragma once

#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/audio.h"

namespace sim {

struct Core;

class SimAudio final : public platform::Audio {
 public:
  struct Endpoint {
    std::string id;
    std::string name;
    bool active = true;
    float volume = 0.5f;
    bool muted = false;
  };

  explicit SimAudio(Core& core);
  ~SimAudio() override;

  platform::ComResult<std::unique_ptr<platform::AudioDeviceEnumerator>> create_enumerator() override;
  platform::ComResult<std::unique_ptr<platform::AudioPolicyConfig>> create_policy_config() override;

  // ---- what a person or a test changes
  // A new active endpoint; its id is made when none is given. An error for an id in use.
  base::Result<std::string> add_endpoint(const std::string& name, std::optional<std::string> id);
  base::Status remove_endpoint(const std::string& id);
  // Keys left out stay as they are; the volume is 0..1.
  base::Status change_endpoint(const std::string& id, std::optional<bool> active, std::optional<float> volume,
                               std::optional<bool> muted);
  // The default of one role (0..2), or of all three when none is given.
  base::Status set_default(const std::string& id, std::optional<int> role);
  // Calls of `op` ("audio_volume", ...) wait while it is hung; known_call tells the names.
  static bool known_call(std::string_view op);
  void set_hung(const std::string& op, bool hung);
  base::Json snapshot();

  // ---- the COM objects' side
  // The fail point or the hang of `op`: an error to answer, or nothing to go on.
  std::optional<platform::ComError> enter(const char* op);
  std::optional<Endpoint> find(const std::string& id);
  std::vector<Endpoint> active_endpoints();
  std::optional<std::string> default_id(platform::AudioRole role);
  platform::ComStatus write(const std::string& id, std::optional<float> volume, std::optional<bool> muted);
  platform::ComStatus make_default(const std::string& id, platform::AudioRole role);

 private:
  void notify();
  // A role whose default went away takes the first active endpoint. Under mu_.
  void settle_defaults();

  Core& core_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Endpoint> endpoints_;
  std::array<std::string, 3> defaults_;
  std::set<std::string, std::less<>> hung_;
  int waiting_ = 0;
  bool closing_ = false;
  int next_id_ = 3;
};

}  // namespace sim
