// What the desktop view draws: monitors, cursor, and every window in paint order.
#include <algorithm>

#include "platform/sim/core.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_bluetooth.h"
#include "platform/sim/sim_bluetooth_winrt.h"
#include "platform/sim/sim_audio.h"
#include "platform/sim/sim_brightness.h"
#include "platform/sim/sim_radios.h"
#include "platform/sim/sim_wlan.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_system.h"

namespace sim {
namespace fs = std::filesystem;
using base::Json;
using platform::Hwnd;

namespace {

Json window_json(const WindowModel& m, Hwnd h) {
  const Window& w = *m.get(h);
  return {{"hwnd", hwnd_json(h)},
          {"parent", hwnd_json(w.parent)},
          {"owner", hwnd_json(w.owner)},
          {"role", role_name(w.role)},
          {"class", w.class_name},
          {"title", w.title},
          {"pid", w.pid},
          {"exe", w.exe},
          {"appId", w.app_id ? Json(*w.app_id) : Json()},
          {"rect", rect_json(w.rect)},
          {"frame", rect_json(*m.frame_bounds(h))},
          {"style", w.style},
          {"exStyle", w.ex_style},
          {"visible", m.visible(h)},
          {"minimized", w.minimized()},
          {"maximized", w.maximized()},
          {"cloaked", w.cloaked},
          {"alpha", (w.ex_style & platform::ws_ex::kLayered) ? (w.alpha ? Json(*w.alpha) : Json(255)) : Json()},
          {"topmost", w.topmost()},
          {"clickThrough", (w.ex_style & platform::ws_ex::kTransparent) != 0},
          {"fullscreen", w.windowed.has_value()}};
}

Json desktop_files(const fs::path& user_desktop, const fs::path& public_desktop) {
  std::vector<std::pair<std::string, bool>> names;
  for (auto [dir, is_public] : {std::pair{user_desktop, false}, {public_desktop, true}}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.emplace_back(e.path().filename().string(), is_public);
  }
  std::sort(names.begin(), names.end());
  Json out = Json::array();
  for (const auto& [name, is_public] : names) out.push_back({{"name", name}, {"public", is_public}});
  return out;
}

}  // namespace

Json SimPlatform::snapshot() {
  Json snap;
  fs::path user_desktop, public_desktop;
  {
    std::lock_guard l(core_->mu);
    const WindowModel& m = core_->model;
    Json monitors = Json::array();
    int index = 0;
    for (const auto& mon : m.monitors())
      monitors.push_back({{"index", index++},
                          {"handle", hwnd_json(mon.handle)},
                          {"name", mon.device_name},
                          {"rect", rect_json(mon.rect)},
                          {"work", rect_json(mon.work)},
                          {"scale", mon.scale},
                          {"primary", mon.primary}});
    Json windows = Json::array();
    for (Hwnd h : m.paint_order()) windows.push_back(window_json(m, h));
    snap = {{"version", core_->notifier.version()},
            {"monitors", std::move(monitors)},
            {"virtualScreen", rect_json(m.virtual_screen())},
            {"cursor", {{"x", core_->cursor.x}, {"y", core_->cursor.y}, {"left", core_->keys_down.count(platform::vk::kLButton) > 0}}},
            {"foreground", hwnd_json(m.foreground())},
            {"layout", layout_name(m.layout())},
            {"foregroundRule", rule_name(m.rule())},
            {"taskbarAutohide", m.taskbar_autohide()},
            {"taskbarAlwaysOnTop", (m.app_bar_state() & platform::abs::kAlwaysOnTop) != 0},
            {"wallpaper", core_->wallpaper.string()},
            {"power", {{"battery", core_->scenario.power.battery},
                       {"charger", core_->scenario.power.charger},
                       {"percent", core_->scenario.power.percent ? Json(*core_->scenario.power.percent) : Json()},
                       {"saver", core_->scenario.power.saver},
                       {"secondsLeft", core_->scenario.power.seconds_left ? Json(*core_->scenario.power.seconds_left) : Json()}}},
            {"suspended", clock_.suspended()},
            {"windows", std::move(windows)}};
    user_desktop = known_folder_path(core_->root, core_->scenario.user, platform::KnownFolder::kDesktop);
    public_desktop = known_folder_path(core_->root, core_->scenario.user, platform::KnownFolder::kPublicDesktop);
  }
  snap["desktopFiles"] = desktop_files(user_desktop, public_desktop);
  snap["bluetooth"] = bluetooth_->snapshot();
  snap["radios"] = radio_api_->snapshot();
  snap["wifi"] = wlan_api_->snapshot();
  snap["bluetoothWinrt"] = bluetooth_api_->snapshot();
  snap["hotKeys"] = hot_keys_json();
  snap["audio"] = audio_->snapshot();
  snap["brightness"] = brightness_->snapshot();
  snap["appBehaviour"] = app_behaviour_json(*core_);
  return snap;
}

}  // namespace sim
