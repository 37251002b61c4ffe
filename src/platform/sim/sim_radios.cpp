/*
 * Keeps the simulated radio list and access status and serves them two ways: as platform radio
 * objects that look up their radio by id on each call, and as named control operations that parse
 * JSON and change the same state. mu_ guards that state. Methods that change it release the lock
 * before notifying, so a listener can read the new state back. Injected faults affect the platform
 * calls, while control operations bypass them.
 */
#include "platform/sim/sim_radios.h"

#include <algorithm>

#include "platform/sim/core.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"

namespace sim {
using base::Json;
using Guard = std::lock_guard<std::mutex>;

namespace {

// Used in both directions: lookup turns a control operation's name into the number, and name_of
// turns it back for the snapshot.
constexpr std::pair<std::string_view, int> kRadioKinds[] = {
    {"other", 0}, {"wifi", platform::kRadioKindWifi}, {"broadband", 2}, {"bluetooth", platform::kRadioKindBluetooth}, {"fm", 4}};
constexpr std::pair<std::string_view, int> kAccess[] = {
    {"unspecified", 0}, {"allowed", platform::kRadioAccessAllowed}, {"denied_by_user", 2}, {"denied_by_system", 3}};

// The error lists the table's own names, so it follows added rows: "`kind` must be one of other,
// wifi, broadband, bluetooth, fm".
template <std::size_t N>
base::Result<int> lookup(const std::pair<std::string_view, int> (&table)[N], const std::string& name, const char* what) {
  for (const auto& [n, v] : table)
    if (n == name) return v;
  std::string msg = "`";
  msg.append(what).append("` must be one of ");
  for (std::size_t i = 0; i < N; ++i) msg.append(i ? ", " : "").append(table[i].first);
  return base::err(msg);
}

// A number without a row reads "other", even for the access table, which has no such name.
// set_access stores its number unchecked, so this can happen.
template <std::size_t N>
std::string_view name_of(const std::pair<std::string_view, int> (&table)[N], int value) {
  for (const auto& [n, v] : table)
    if (v == value) return n;
  return "other";
}

constexpr const char* kRadioGone = "The object has been disconnected from its clients.";

// Holds only an id and a reference, so the api must outlive it. Once set_radios has replaced the
// list, the id is no longer found and calls fail as disconnected.
class SimRadio final : public platform::Radio {
 public:
  SimRadio(SimRadioApi& api, std::uint64_t id) : api_(api), id_(id) {}
  base::Result<int> kind() override { return api_.read(id_, false); }
  base::Result<int> state() override { return api_.read(id_, true); }
  base::Result<platform::Async<int>> set_state(int state) override { return api_.request_state(id_, state); }

 private:
  SimRadioApi& api_;
  std::uint64_t id_;
};

}  // namespace

SimRadioApi::SimRadioApi(Notifier& notifier, base::Clock& clock) : notifier_(notifier), clock_(clock) {
  // This already notifies, so the notifier must be usable during construction. The two radios get
  // ids 1 and 2.
  set_radios({{platform::kRadioKindWifi, true}, {platform::kRadioKindBluetooth, true}});
}

base::Result<platform::Async<int>> SimRadioApi::request_access() {
  Guard l(mu_);
  return sim_async<int>(clock_, "request_access", faults_.take("request_access"), [this] { return base::Result<int>(access_); });
}

base::Result<platform::Async<platform::RadioList>> SimRadioApi::get_radios() {
  Guard l(mu_);
  return sim_async<platform::RadioList>(clock_, "get_radios", faults_.take("get_radios"), [this] {
    platform::RadioList list;
    // Each call makes new objects, but those for the same radio share one entry, so a change
    // through one is seen through the other.
    for (const auto& r : radios_) list.push_back(std::make_unique<SimRadio>(*this, r.id));
    return base::Result<platform::RadioList>(std::move(list));
  });
}

void SimRadioApi::set_radios(const std::vector<RadioSpec>& radios) {
  {
    Guard l(mu_);
    radios_.clear();
    // Ids keep counting and are not reused: the first list after construction starts at 3. An
    // object from an old list therefore cannot reach a new radio.
    for (const auto& r : radios) radios_.push_back({next_id_++, r.kind, r.on ? platform::kRadioOn : platform::kRadioOff});
  }
  notifier_.notify();
}

// Stands for the user's own switch, so unlike request_state it consults neither the access status
// nor the faults.
base::Status SimRadioApi::switch_radio(int kind, bool on) {
  {
    Guard l(mu_);
    auto it = std::find_if(radios_.begin(), radios_.end(), [&](const Entry& e) { return e.kind == kind; });
    if (it == radios_.end()) return base::err("no radio of that kind");
    it->state = on ? platform::kRadioOn : platform::kRadioOff;
  }
  notifier_.notify();
  return {};
}

void SimRadioApi::set_access(int status) {
  {
    Guard l(mu_);
    access_ = status;
  }
  notifier_.notify();
}

base::Status SimRadioApi::set_fault(const Json& args) {
  {
    Guard l(mu_);
    // Rejected arguments return here, before any notification.
    QB_TRY_OK(faults_.set(args));
  }
  notifier_.notify();
  return {};
}

std::optional<bool> SimRadioApi::radio_on(int kind) {
  Guard l(mu_);
  for (const auto& r : radios_)
    if (r.kind == kind) return r.state == platform::kRadioOn;
  return std::nullopt;
}

// The caller must hold mu_. The pointer leads into radios_, so it must not be kept after the lock
// is released.
SimRadioApi::Entry* SimRadioApi::find_locked(std::uint64_t id) {
  auto it = std::find_if(radios_.begin(), radios_.end(), [&](const Entry& e) { return e.id == id; });
  return it == radios_.end() ? nullptr : &*it;
}

base::Result<int> SimRadioApi::read(std::uint64_t id, bool state) {
  Guard l(mu_);
  const char* call = state ? "state" : "kind";
  // Asked before the lookup, so a faulted read reports the fault even when the radio is gone.
  if (faults_.take(call)) return base::err(fault_text(call));
  const Entry* e = find_locked(id);
  if (!e) return base::err(platform::hresult_text(kRadioGone, 0x80010108));
  return state ? e->state : e->kind;
}

// Can fail at two stages. A "set_state_call" fault or a missing radio fails the call itself, with
// no operation and no notification; a "set_state" fault is handed to the operation.
base::Result<platform::Async<int>> SimRadioApi::request_state(std::uint64_t id, int state) {
  platform::Async<int> op;
  {
    Guard l(mu_);
    if (faults_.take("set_state_call")) return base::err(fault_text("set_state_call"));
    if (!find_locked(id)) return base::err(platform::hresult_text(kRadioGone, 0x80010108));
    // The body captures the parameters by reference and uses find_locked, so it has to run before
    // this function returns and while mu_ is held.
    op = sim_async<int>(clock_, "set_state", faults_.take("set_state"), [&] {
      // Windows refuses the change unless access is allowed; the operation says which it was.
      Entry* e = find_locked(id);
      // A refused change is not an error: under "denied_by_user" the radio keeps its state and the
      // result is 2. A state other than on or off is also ignored, and the result is still the
      // access status.
      if (access_ == platform::kRadioAccessAllowed && e && (state == platform::kRadioOn || state == platform::kRadioOff))
        e->state = state;
      return base::Result<int>(access_);
    });
  }
  notifier_.notify();
  return op;
}

Json SimRadioApi::snapshot() {
  Guard l(mu_);
  Json radios = Json::array();
  for (const auto& r : radios_) radios.push_back({{"kind", name_of(kRadioKinds, r.kind)}, {"on", r.state == platform::kRadioOn}});
  return {{"radios", std::move(radios)}, {"access", name_of(kAccess, access_)}, {"faults", faults_.json()}};
}

std::optional<base::Result<Json>> apply_radio_control(SimPlatform& sim, std::string_view op, const Json& args) {
  // A cast to a reference throws std::bad_cast if the platform holds another kind of radio api.
  auto& api = dynamic_cast<SimRadioApi&>(sim.radio_api());
  if (op == "radios") {
    if (!args.contains("radios") || !args["radios"].is_array()) return base::err("`radios` must be an array");
    // The whole list is parsed before it is applied, so an error in the third radio leaves the old
    // list in place. An empty array is accepted and removes all radios.
    std::vector<SimRadioApi::RadioSpec> list;
    for (const auto& r : args["radios"]) {
      if (!r.is_object()) return base::err("each radio must be an object");
      QB_TRY(name, get_string(r, "kind"));
      QB_TRY(kind, lookup(kRadioKinds, *name, "kind"));
      QB_TRY(on, get_bool_or(r, "on", true));
      list.push_back({*kind, *on});
    }
    api.set_radios(list);
    return Json::object();
  }
  if (op == "radio_switch") {
    QB_TRY(name, get_string(args, "kind"));
    QB_TRY(kind, lookup(kRadioKinds, *name, "kind"));
    QB_TRY(on, get_bool_or(args, "on", true));
    return empty_or_error(api.switch_radio(*kind, *on));
  }
  if (op == "radio_access") {
    QB_TRY(name, get_string(args, "status"));
    QB_TRY(status, lookup(kAccess, *name, "status"));
    api.set_access(*status);
    return Json::object();
  }
  if (op == "radio_fault") return empty_or_error(api.set_fault(args));
  return std::nullopt;
}

}  // namespace sim
