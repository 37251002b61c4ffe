/*
 * Builds the tables that tie settings to dock actions. One pairs the dock switch with making and
 * closing its window; the other lists groups of settings, each with the action to run when one of
 * them changes. The actions capture nothing and leave the Config they are given unread.
 */
#include "dock/config_reactions.h"

#include "dock/dock_state.h"
#include "dock/dock_window.h"
#include "dock/taskbar_setting.h"

namespace dock {
namespace {
using state::Config;
}  // namespace

state::ConfigReactions window_reactions() {
  return {state::window_switch<&Config::dock>(create_dock_window,
                                               [](shell::Shell& sh, platform::Platform&) { close_dock_window(sh); })};
}

state::ConfigReactions settings_reactions() {
  return {
      {state::any_changed<&Config::dock, &Config::hide_taskbar>,
       [](shell::Shell& sh, platform::Platform& pf, const Config&) {
         // Both settings lead here, so switching the dock on or off applies the taskbar setting
         // again.
         apply_hide_taskbar(sh, pf);
         return base::Status{};
       }},
      // A window that cannot be placed stays where it is; the watcher's next placement moves it.
      {state::any_changed<&Config::dock_position>,
       [](shell::Shell& sh, platform::Platform& pf, const Config&) {
         reset_dock_placement(sh);
         (void)place_dock_window(sh, pf);
         return base::Status{};
       }},
      {state::any_changed<&Config::dock_size, &Config::dock_magnify, &Config::dock_mac_icons, &Config::dock_glass_icons,
                          &Config::dock_position, &Config::dock_mag, &Config::dock_tint>,
       [](shell::Shell& sh, platform::Platform& pf, const Config&) {
         // The dock's position is in this group as well as the one above, so moving the dock also
         // refreshes it.
         refresh_dock(sh, pf);
         return base::Status{};
       }},
  };
}

}  // namespace dock
