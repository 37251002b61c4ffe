#include "platform/sim/stand_ins.h"

namespace sim {
using Lock = std::unique_lock<std::mutex>;

namespace {
base::Status not_available(const std::string& what) { return base::err(what + ": not available"); }
}  // namespace

std::optional<platform::PowerStatus> SimPower::get_power_status() {
  Lock l(core_.mu);
  if (core_.fail_now("get_power_status")) return std::nullopt;
  const PowerSpec& p = core_.scenario.power;
  platform::PowerStatus s;
  s.has_battery = p.battery;
  s.on_ac = !p.battery || p.charger;
  if (p.battery) s.percent = p.percent;
  s.charging = p.battery && p.charger && p.percent && *p.percent < 100;
  s.saver = p.saver;
  return s;
}

base::Status SimPower::sleep() {
  Lock l(core_.mu);
  core_.journal.add("sleep", base::Json::object());
  return {};
}

base::Status SimPower::lock_workstation() {
  Lock l(core_.mu);
  core_.journal.add("lock_workstation", base::Json::object());
  return {};
}

base::Status SimMedia::control(const std::string&, Control, double) { return base::err("no media session"); }

std::vector<platform::AudioEndpoint> SimAudio::endpoints() { return {{kEndpointId, "Altavoces (Audio de alta definición)", true}}; }

base::Status SimAudio::set_default(const std::string& id) {
  if (id != kEndpointId) return base::err("no audio endpoint " + id);
  return {};
}

base::Result<float> SimAudio::volume() {
  Lock l(core_.mu);
  return volume_;
}

base::Status SimAudio::set_volume(float v) {
  if (!(v >= 0.0f && v <= 1.0f)) return base::err("volume must be from 0 to 1");
  Lock l(core_.mu);
  volume_ = v;
  return {};
}

base::Result<bool> SimAudio::muted() {
  Lock l(core_.mu);
  return muted_;
}

base::Status SimAudio::set_muted(bool m) {
  Lock l(core_.mu);
  muted_ = m;
  return {};
}

base::Status SimWlan::scan() { return base::err("no wireless interface"); }
base::Status SimWlan::connect(const std::string&, const std::optional<std::string>&) { return base::err("no wireless interface"); }
base::Status SimWlan::disconnect() { return base::err("no wireless interface"); }

base::Status SimRadios::set_radio(platform::RadioKind, bool) { return base::err("no such radio"); }
base::Status SimRadios::bluetooth_connect(const std::string&, bool) { return base::err("no Bluetooth radio"); }

base::Status SimDisplay::set_brightness(int) { return base::err("brightness is not adjustable"); }

base::Result<platform::Image> SimShellItems::thumbnail(const std::filesystem::path&, int) {
  return base::err(not_available("thumbnail").error());
}

base::Result<platform::Image> SimShellItems::icon(const std::filesystem::path&, int) {
  return base::err(not_available("icon").error());
}

base::Result<platform::ShortcutInfo> SimShellItems::read_shortcut(const std::filesystem::path&) {
  return base::err(not_available("shortcut").error());
}

base::Status SimShellItems::set_taskbar_autohide(bool on) {
  {
    Lock l(core_.mu);
    core_.model.set_taskbar_autohide(on);
    core_.journal.add("set_taskbar_autohide", {{"on", on}});
  }
  core_.notifier.notify();
  return {};
}

std::optional<bool> SimShellItems::taskbar_autohide() {
  Lock l(core_.mu);
  return core_.model.taskbar_autohide();
}

std::filesystem::path SimShellItems::desktop_wallpaper() {
  Lock l(core_.mu);
  return core_.wallpaper;
}

base::Status SimShellItems::set_desktop_wallpaper(const std::filesystem::path& p) {
  {
    Lock l(core_.mu);
    core_.wallpaper = p;
    core_.journal.add("set_desktop_wallpaper", {{"path", p.string()}});
  }
  core_.notifier.notify();
  return {};
}

}  // namespace sim
