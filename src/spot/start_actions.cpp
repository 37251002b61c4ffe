/*
 * Carries out the start panel's requests in a fixed order: check the caller, hide the panel, then
 * act. An action name is looked up among the places, then among the power actions, then compared
 * with search, and the first match returns. Because the hide precedes the lookup, an unknown name
 * also closes the panel before its error is returned.
 */
#include "spot/start_actions.h"

#include <array>

#include "dock/open_path.h"
#include "isla/quick_actions.h"
#include "spot/caller_check.h"
#include "spot/spot_window.h"
#include "spot/start_window.h"

namespace spot {

namespace {

struct Place {
  std::string_view action;
  const char* target;
};

const std::array<Place, 5> kPlaces = {{
    {"pc", "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"},
    {"docs", "shell:Personal"},
    {"down", "shell:Downloads"},
    {"pics", "shell:My Pictures"},
    {"settings", "ms-settings:"},
}};

// A name found here is passed on unchanged to run_quick_action, so both must spell it alike.
constexpr std::array<std::string_view, 4> kPowerActions = {"lock", "sleep", "restart", "shutdown"};

}  // namespace

base::Status start_open(shell::Shell& shell, platform::Platform& platform, std::string_view caller, const std::string& key) {
  QB_TRY_OK(only_from(caller, kStartLabel, "start_open"));
  hide_start(shell);
  return dock::open_path(platform.processes(), key, {});
}

base::Status start_do(shell::Shell& shell, platform::Platform& platform, std::string_view caller, std::string_view action) {
  QB_TRY_OK(only_from(caller, kStartLabel, "start_do"));
  hide_start(shell);
  for (const auto& p : kPlaces)
    if (p.action == action) return dock::open_path(platform.processes(), p.target, {});
  for (const auto name : kPowerActions)
    if (name == action) return isla::run_quick_action(platform, name);
  if (action == "search") {
    // show_spot reports nothing, so the action succeeds even when the launcher's window could not
    // be made.
    show_spot(shell, platform);
    return {};
  }
  // The same text in every language.
  return base::err("acción desconocida");
}

}  // namespace spot
