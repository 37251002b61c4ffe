#include "dock/dock_state.h"

#include <algorithm>

#include "state/app_state.h"
#include "state/events.h"
#include "state/lang.h"

namespace dock {
namespace {

constexpr state::TextTriple kStart{"Start", "Inicio", "Démarrer"};
constexpr state::TextTriple kSearch{"Search", "Buscar", "Rechercher"};

state::DockItem fixed_item(std::string key, std::string name, std::string kind) {
  return {std::move(key), std::move(name), std::move(kind), true, true, false, false};
}

}  // namespace

// The fixed items and the look settings; the pins, the running applications and the places join
// them with the dock's item lookups.
state::DockState build_dock_state(shell::Shell& shell, platform::Platform&) {
  state::Config config;
  {
    auto data = state::app_state(shell).lock();
    config = data->config;
  }
  state::DockState s;
  s.items.push_back(fixed_item("::start", std::string(state::pick_text(kStart)), "start"));
  s.items.push_back(fixed_item("::search", std::string(state::pick_text(kSearch)), "search"));
  s.items.push_back(fixed_item("::quillbeam", "Quillbeam", "quillbeam"));
  s.items.push_back(fixed_item("sep", "", "sep"));
  s.size = std::clamp<std::uint32_t>(config.dock_size, 24, 96);
  s.magnify = config.dock_magnify;
  s.mac = config.dock_mac_icons;
  s.glass_icons = config.dock_glass_icons;
  s.autohide = config.dock_autohide;
  s.position = config.dock_position;
  s.mag_level = config.dock_mag;
  s.tint = config.dock_tint;
  s.tint_color = config.taskbar_color;
  return s;
}

void refresh_dock(shell::Shell& shell, platform::Platform& platform) {
  if (!shell.has_window("dock")) return;
  state::emit_dock_state(shell, build_dock_state(shell, platform));
}

}  // namespace dock
