#include "platform/sim/sim_wlan.h"

#include "base/utf16.h"
#include "platform/sim/core.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_radios.h"

namespace sim {
using base::Json;
using Lock = std::lock_guard<std::mutex>;

namespace {

// A profile as it was when Windows handed it out.
class SimConnectionProfile final : public platform::ConnectionProfile {
 public:
  SimConnectionProfile(SimWlanApi& api, bool wlan, std::u16string name) : api_(api), wlan_(wlan), name_(std::move(name)) {}
  base::Result<bool> is_wlan() override {
    QB_TRY_OK(api_.fail_now("is_wlan"));
    return wlan_;
  }
  base::Result<std::u16string> profile_name() override {
    QB_TRY_OK(api_.fail_now("profile_name"));
    return name_;
  }

 private:
  SimWlanApi& api_;
  bool wlan_;
  std::u16string name_;
};

}  // namespace

base::Result<std::unique_ptr<platform::ConnectionProfile>> SimWlanApi::internet_connection_profile() {
  QB_TRY_OK(fail_now("internet_profile"));
  const bool wifi_on = radios_.radio_on(platform::kRadioKindWifi).value_or(false);
  Lock l(mu_);
  if (ethernet_) return std::unique_ptr<platform::ConnectionProfile>(std::make_unique<SimConnectionProfile>(*this, false, u"Ethernet"));
  if (!connected_profile_ || !wifi_on) return std::unique_ptr<platform::ConnectionProfile>();
  return std::unique_ptr<platform::ConnectionProfile>(
      std::make_unique<SimConnectionProfile>(*this, true, base::utf8_to_utf16(*connected_profile_)));
}

void SimWlanApi::join(const std::string& profile) {
  {
    Lock l(mu_);
    connected_profile_ = profile;
  }
  notifier_.notify();
}

void SimWlanApi::leave() {
  {
    Lock l(mu_);
    connected_profile_.reset();
  }
  notifier_.notify();
}

void SimWlanApi::set_ethernet(bool on) {
  {
    Lock l(mu_);
    ethernet_ = on;
  }
  notifier_.notify();
}

base::Status SimWlanApi::set_fault(const Json& args) {
  {
    Lock l(mu_);
    QB_TRY_OK(faults_.set(args));
  }
  notifier_.notify();
  return {};
}

base::Status SimWlanApi::fail_now(std::string_view call) {
  Lock l(mu_);
  if (faults_.take(call)) return base::err(fault_text(call));
  return {};
}

Json SimWlanApi::snapshot() {
  Lock l(mu_);
  return {{"connected", connected_profile_ ? Json(*connected_profile_) : Json()}, {"ethernet", ethernet_}, {"faults", faults_.json()}};
}

std::optional<base::Result<Json>> apply_wlan_control(SimPlatform& sim, std::string_view op, const Json& args) {
  auto& api = dynamic_cast<SimWlanApi&>(sim.network_information());
  if (op == "wifi_join") {
    QB_TRY(profile, get_string(args, "profile"));
    if (profile->empty()) return base::err("`profile` must not be empty");
    api.join(*profile);
    return Json::object();
  }
  if (op == "wifi_leave") {
    api.leave();
    return Json::object();
  }
  if (op == "wifi_ethernet") {
    QB_TRY(on, get_bool_or(args, "on", true));
    api.set_ethernet(*on);
    return Json::object();
  }
  if (op == "wifi_fault") {
    QB_TRY_OK(api.set_fault(args));
    return Json::object();
  }
  return std::nullopt;
}

}  // namespace sim
