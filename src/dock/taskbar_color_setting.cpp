/*
 * Connects the stored taskbar mode and colour with the registry work of apply_taskbar_mode. Both
 * functions copy what they need under the state lock and release it before touching the registry.
 * They differ in order: a mode is stored only after it was applied, a colour before.
 */
#include "dock/taskbar_color_setting.h"

#include <filesystem>

#include "dock/saved_setting.h"
#include "dock/taskbar_color.h"
#include "state/app_state.h"
#include "state/lang.h"
#include "state/store.h"

namespace dock {

base::Result<state::Config> set_taskbar_mode(shell::Shell& shell, platform::Platform& platform, const std::string& mode) {
  std::filesystem::path dir;
  std::string colour;
  {
    auto s = state::app_state(shell).lock();
    dir = s->dir;
    colour = s->config.taskbar_color;
  }
  QB_TRY_OK(apply_taskbar_mode(platform, dir, mode, colour));
  return save_setting(shell, [&](state::Config& c) { c.taskbar = mode; });
}

base::Status set_taskbar_color(shell::Shell& shell, platform::Platform& platform, const std::string& colour) {
  if (!valid_taskbar_color(colour))
    return state::text_error({"invalid color", "color no válido", "couleur non valide"});
  std::filesystem::path dir;
  std::string mode;
  bool changed = false;
  {
    auto s = state::app_state(shell).lock();
    changed = s->config.taskbar_color != colour;
    s->config.taskbar_color = colour;
    if (changed) state::save_state(*s);
    dir = s->dir;
    mode = s->config.taskbar;
  }
  // If this fails, the error is returned but the new colour stays stored and saved.
  if (changed && mode == "color") QB_TRY_OK(apply_taskbar_mode(platform, dir, "color", colour));
  return {};
}

}  // namespace dock
