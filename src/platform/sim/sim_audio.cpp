/*
 * Simulates the audio endpoints of a desktop behind platform interfaces for enumerating devices,
 * reading and setting volume and mute, and choosing defaults. The objects handed out hold a
 * reference to the one SimAudio and at most endpoint ids, so state is looked up in its list when
 * needed and they must not outlive it. Apart from the collection's count, interface calls first
 * pass through `enter`, which can make them fail or block by name. The control methods skip
 * `enter`, so they still work while calls hang. Shared state is guarded by `mu_`, which is
 * released before listeners are notified.
 */
#include "platform/sim/sim_audio.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/utf16.h"
#include "platform/sim/core.h"

namespace sim {
using base::Json;
using platform::AudioRole;
using platform::ComError;
using platform::ComResult;
using platform::ComStatus;

namespace {

// Every audio call that can be made to fail or hang; "audio_set_default_role" is the default
// change of the multimedia and communications roles.
constexpr std::array<std::string_view, 13> kCalls = {
    "audio_enumerator", "audio_default_endpoint", "audio_endpoints",     "audio_item",        "audio_id",
    "audio_name",       "audio_activate",         "audio_volume",        "audio_set_volume",  "audio_set_mute",
    "audio_policy_config", "audio_set_default",   "audio_set_default_role"};

const ComError kFailed{0x80004005, "Unspecified error"};  // E_FAIL
const ComError kElementNotFound{0x80070490, "Element not found."};
const ComError kUnplugged{0x88890004, "The audio endpoint device has been unplugged, or reconfigured."};
// Carries the same code as `kFailed`; only the empty message tells the two apart.
const ComError kAudioGone{0x80004005, ""};  // a hung call let go as the computer shuts down

// The number is zero-padded to twelve digits to fill the last GUID group: 1 gives a group ending
// in 000000000001.
std::string endpoint_id(int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "{0.0.0.00000000}.{5a1c0de0-0000-4000-8000-%012d}", n);
  return buf;
}

// Keeps the endpoint's id rather than a pointer, because the endpoint list can reallocate or lose
// entries while this object lives. Once the endpoint is removed, reads and writes return
// `kUnplugged`; one that is merely inactive is still found and can be changed.
class Volume final : public platform::AudioEndpointVolume {
 public:
  Volume(SimAudio& audio, std::string id) : audio_(audio), id_(std::move(id)) {}
  ComResult<float> get_master_volume_level_scalar() override { return read(&SimAudio::Endpoint::volume); }
  ComStatus set_master_volume_level_scalar(float level) override {
    if (auto e = audio_.enter("audio_set_volume")) return *e;
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(level >= 0.0f && level <= 1.0f)) return ComError{0x80070057, "The parameter is incorrect."};
    return audio_.write(id_, level, std::nullopt);
  }
  ComResult<bool> get_mute() override { return read(&SimAudio::Endpoint::muted); }
  ComStatus set_mute(bool muted) override {
    if (auto e = audio_.enter("audio_set_mute")) return *e;
    return audio_.write(id_, std::nullopt, muted);
  }

 private:
  // The volume and the mute are read by the same call, "audio_volume".
  template <class T>
  ComResult<T> read(T SimAudio::Endpoint::*field) {
    if (auto e = audio_.enter("audio_volume")) return *e;
    const auto ep = audio_.find(id_);
    if (!ep) return kUnplugged;
    // `find` returned a copy, so the chosen member is read here without holding the lock.
    return (*ep).*field;
  }

  SimAudio& audio_;
  const std::string id_;
};

class Device final : public platform::AudioDevice {
 public:
  Device(SimAudio& audio, std::string id) : audio_(audio), id_(std::move(id)) {}
  // Answers from the stored id without a lookup, so it still succeeds after the endpoint is
  // removed, when `friendly_name` would return `kUnplugged`.
  ComResult<std::u16string> get_id() override {
    if (auto e = audio_.enter("audio_id")) return *e;
    return base::utf8_to_utf16(id_);
  }
  ComResult<std::u16string> friendly_name() override {
    if (auto e = audio_.enter("audio_name")) return *e;
    const auto ep = audio_.find(id_);
    if (!ep) return kUnplugged;
    return base::utf8_to_utf16(ep->name);
  }
  ComResult<std::unique_ptr<platform::AudioEndpointVolume>> activate_endpoint_volume() override {
    if (auto e = audio_.enter("audio_activate")) return *e;
    if (!audio_.find(id_)) return kUnplugged;
    return std::unique_ptr<platform::AudioEndpointVolume>(std::make_unique<Volume>(audio_, id_));
  }

 private:
  SimAudio& audio_;
  const std::string id_;
};

class Collection final : public platform::AudioDeviceCollection {
 public:
  Collection(SimAudio& audio, std::vector<std::string> ids) : audio_(audio), ids_(std::move(ids)) {}
  ComResult<std::uint32_t> get_count() override { return static_cast<std::uint32_t>(ids_.size()); }
  ComResult<std::unique_ptr<platform::AudioDevice>> item(std::uint32_t index) override {
    if (auto e = audio_.enter("audio_item")) return *e;
    // Checks against the snapshot, not the live list: an index stays valid after its endpoint is
    // removed, and the resulting device then reports `kUnplugged` on lookups.
    if (index >= ids_.size()) return ComError{0x80070057, "The parameter is incorrect."};
    return std::unique_ptr<platform::AudioDevice>(std::make_unique<Device>(audio_, ids_[index]));
  }

 private:
  SimAudio& audio_;
  const std::vector<std::string> ids_;  // the snapshot EnumAudioEndpoints took
};

class Enumerator final : public platform::AudioDeviceEnumerator {
 public:
  explicit Enumerator(SimAudio& audio) : audio_(audio) {}
  ComResult<std::unique_ptr<platform::AudioDevice>> get_default_audio_endpoint(AudioRole role) override {
    if (auto e = audio_.enter("audio_default_endpoint")) return *e;
    const auto id = audio_.default_id(role);
    if (!id) return kElementNotFound;
    return std::unique_ptr<platform::AudioDevice>(std::make_unique<Device>(audio_, *id));
  }
  ComResult<std::unique_ptr<platform::AudioDeviceCollection>> enum_active_render_endpoints() override {
    if (auto e = audio_.enter("audio_endpoints")) return *e;
    std::vector<std::string> ids;
    for (const auto& ep : audio_.active_endpoints()) ids.push_back(ep.id);
    return std::unique_ptr<platform::AudioDeviceCollection>(std::make_unique<Collection>(audio_, std::move(ids)));
  }

 private:
  SimAudio& audio_;
};

class Policy final : public platform::AudioPolicyConfig {
 public:
  explicit Policy(SimAudio& audio) : audio_(audio) {}
  ComStatus set_default_endpoint(const std::u16string& id, AudioRole role) override {
    // The console role and the other roles have separate call names, so one can be made to fail or
    // hang while the other works.
    if (auto e = audio_.enter(role == AudioRole::kConsole ? "audio_set_default" : "audio_set_default_role")) return *e;
    return audio_.make_default(base::utf16_to_utf8(id), role);
  }

 private:
  SimAudio& audio_;
};

}  // namespace

SimAudio::SimAudio(Core& core) : core_(core) {
  endpoints_.push_back({endpoint_id(1), "Altavoces (Realtek(R) Audio)", true, 0.5f, false});
  endpoints_.push_back({endpoint_id(2), "Auriculares (Realtek(R) Audio)", true, 0.8f, false});
  // Every role starts on the first endpoint.
  defaults_.fill(endpoints_[0].id);
}

// Releases calls blocked in `enter` and waits until they have counted themselves out; otherwise
// they would still be waiting on a condition variable that is being destroyed.
SimAudio::~SimAudio() {
  std::unique_lock l(mu_);
  closing_ = true;
  cv_.notify_all();
  cv_.wait(l, [&] { return waiting_ == 0; });
}

bool SimAudio::known_call(std::string_view op) {
  return std::find(kCalls.begin(), kCalls.end(), op) != kCalls.end();
}

// Gate for a named call: nullopt means carry on, an error must be returned to the caller
// unchanged. Failure is tested before hanging, so a call set to do both fails at once. It may
// block, so it must not be entered with `mu_` held.
std::optional<ComError> SimAudio::enter(const char* op) {
  {
    // This lock is dropped before `mu_` is taken, so the two are not held together here and no
    // lock order arises between them.
    std::lock_guard l(core_.mu);
    if (core_.fail_now(op)) return kFailed;
  }
  std::unique_lock l(mu_);
  if (!hung_.contains(op)) return std::nullopt;
  // Counted before the lock is dropped, so a destructor starting during the notification already
  // sees this waiter.
  ++waiting_;
  l.unlock();
  notify();
  l.lock();
  // The condition is tested before sleeping, so a hang lifted while the lock was released for
  // `notify` is not missed.
  cv_.wait(l, [&] { return closing_ || !hung_.contains(op); });
  --waiting_;
  // Copied under the lock, because the decision is made after it is released.
  const bool gone = closing_;
  // Wakes the destructor, which waits on the same condition variable for the count to reach zero.
  cv_.notify_all();
  l.unlock();
  notify();
  if (gone) return kAudioGone;
  return std::nullopt;
}

void SimAudio::notify() { core_.notifier.notify(); }

// Returns a copy, which stays usable after the lock is released but does not follow later changes.
// Inactive endpoints are found as well.
std::optional<SimAudio::Endpoint> SimAudio::find(const std::string& id) {
  std::lock_guard l(mu_);
  for (const auto& ep : endpoints_)
    if (ep.id == id) return ep;
  return std::nullopt;
}

std::vector<SimAudio::Endpoint> SimAudio::active_endpoints() {
  std::lock_guard l(mu_);
  std::vector<Endpoint> out;
  for (const auto& ep : endpoints_)
    if (ep.active) out.push_back(ep);
  return out;
}

std::optional<std::string> SimAudio::default_id(AudioRole role) {
  std::lock_guard l(mu_);
  const auto& id = defaults_[static_cast<std::size_t>(role)];
  // An empty entry means the role has no default, which happens when no endpoint is active.
  if (id.empty()) return std::nullopt;
  return id;
}

// Nullopt leaves that property as it is, so setting the volume keeps the mute and the reverse. The
// range of `volume` is not checked here; the caller does that.
ComStatus SimAudio::write(const std::string& id, std::optional<float> volume, std::optional<bool> muted) {
  {
    std::lock_guard l(mu_);
    auto it = std::find_if(endpoints_.begin(), endpoints_.end(), [&](const Endpoint& e) { return e.id == id; });
    if (it == endpoints_.end()) return kUnplugged;
    if (volume) it->volume = *volume;
    if (muted) it->muted = *muted;
  }
  notify();
  return platform::com_ok();
}

// Changes just the given role, and only to an active endpoint; an unknown or inactive id gives
// `kElementNotFound` and leaves the defaults alone.
ComStatus SimAudio::make_default(const std::string& id, AudioRole role) {
  {
    std::lock_guard l(mu_);
    auto it = std::find_if(endpoints_.begin(), endpoints_.end(), [&](const Endpoint& e) { return e.id == id; });
    if (it == endpoints_.end() || !it->active) return kElementNotFound;
    defaults_[static_cast<std::size_t>(role)] = id;
  }
  notify();
  return platform::com_ok();
}

ComResult<std::unique_ptr<platform::AudioDeviceEnumerator>> SimAudio::create_enumerator() {
  if (auto e = enter("audio_enumerator")) return *e;
  return std::unique_ptr<platform::AudioDeviceEnumerator>(std::make_unique<Enumerator>(*this));
}

ComResult<std::unique_ptr<platform::AudioPolicyConfig>> SimAudio::create_policy_config() {
  if (auto e = enter("audio_policy_config")) return *e;
  return std::unique_ptr<platform::AudioPolicyConfig>(std::make_unique<Policy>(*this));
}

// Moves each default whose endpoint is gone or inactive to the first active one, or empties it if
// there is none. With defaults A, A, B, deactivating A gives B, B, B, and reactivating A does not
// move them back. The caller must hold `mu_`, since this method takes no lock itself.
void SimAudio::settle_defaults() {
  auto usable = [&](const std::string& id) {
    return std::any_of(endpoints_.begin(), endpoints_.end(), [&](const Endpoint& e) { return e.id == id && e.active; });
  };
  std::string first;
  for (const auto& ep : endpoints_)
    if (ep.active) {
      first = ep.id;
      break;
    }
  for (auto& d : defaults_)
    if (!usable(d)) d = first;
}

base::Result<std::string> SimAudio::add_endpoint(const std::string& name, std::optional<std::string> id) {
  {
    std::lock_guard l(mu_);
    // The counter advances even if the duplicate check then refuses the id, so a retry gets the
    // next number.
    if (!id) id = endpoint_id(next_id_++);
    if (id->empty()) return base::err("`id` must not be empty");
    for (const auto& ep : endpoints_)
      if (ep.id == *id) return base::err("an audio endpoint " + *id + " exists already");
    endpoints_.push_back({*id, name, true, 0.5f, false});
    // A new endpoint leaves usable defaults alone, but takes over all roles when no other endpoint
    // was active.
    settle_defaults();
  }
  notify();
  return *id;
}

base::Status SimAudio::remove_endpoint(const std::string& id) {
  {
    std::lock_guard l(mu_);
    if (!std::erase_if(endpoints_, [&](const Endpoint& e) { return e.id == id; }))
      return base::err("no audio endpoint " + id);
    settle_defaults();
  }
  notify();
  return {};
}

base::Status SimAudio::change_endpoint(const std::string& id, std::optional<bool> active, std::optional<float> volume,
                                       std::optional<bool> muted) {
  // Tested before anything is written, so a refused volume leaves `active` and `muted` unchanged
  // too.
  if (volume && !(*volume >= 0.0f && *volume <= 1.0f)) return base::err("`volume` must be from 0 to 1");
  {
    std::lock_guard l(mu_);
    auto it = std::find_if(endpoints_.begin(), endpoints_.end(), [&](const Endpoint& e) { return e.id == id; });
    if (it == endpoints_.end()) return base::err("no audio endpoint " + id);
    if (active) it->active = *active;
    if (volume) it->volume = *volume;
    if (muted) it->muted = *muted;
    // Needed because `active` may just have been cleared on an endpoint that is a default.
    settle_defaults();
  }
  notify();
  return {};
}

base::Status SimAudio::set_default(const std::string& id, std::optional<int> role) {
  if (role && (*role < 0 || *role > 2)) return base::err("`role` must be 0, 1 or 2");
  {
    std::lock_guard l(mu_);
    auto it = std::find_if(endpoints_.begin(), endpoints_.end(), [&](const Endpoint& e) { return e.id == id; });
    if (it == endpoints_.end() || !it->active) return base::err("no active audio endpoint " + id);
    // Without a role all three defaults move together; with role 1, only the second entry changes.
    for (int r = 0; r < 3; ++r)
      if (!role || *role == r) defaults_[static_cast<std::size_t>(r)] = id;
  }
  notify();
  return {};
}

// Lifting a hang lets blocked calls of that name continue normally. The name is stored without
// being checked here; `known_call` is the test for valid names.
void SimAudio::set_hung(const std::string& op, bool hung) {
  {
    std::lock_guard l(mu_);
    if (hung)
      hung_.insert(op);
    else
      hung_.erase(op);
    // Wakes all waiters, as they share one condition variable; those whose own call is still hung
    // go back to sleep.
    cv_.notify_all();
  }
  notify();
}

// Taken under one lock, so endpoints, defaults and the waiting count belong to the same moment.
// Defaults are listed in role order, with null for a role that has none.
Json SimAudio::snapshot() {
  std::lock_guard l(mu_);
  Json endpoints = Json::array();
  for (const auto& ep : endpoints_)
    endpoints.push_back({{"id", ep.id}, {"name", ep.name}, {"active", ep.active}, {"volume", ep.volume}, {"muted", ep.muted}});
  Json defaults = Json::array();
  for (const auto& d : defaults_) defaults.push_back(d.empty() ? Json() : Json(d));
  return {{"endpoints", std::move(endpoints)}, {"defaults", std::move(defaults)},
          {"hung", Json(std::vector<std::string>(hung_.begin(), hung_.end()))}, {"waiting", waiting_}};
}

}  // namespace sim
