/*
 * Ties the control_center setting to create_control_window and close_control_window, wrapping the
 * latter to drop the unused platform argument.
 */
#include "control/config_reactions.h"

#include "control/control.h"

namespace control {

state::ConfigReactions window_reactions() {
  return {state::window_switch<&state::Config::control_center>(
      create_control_window, [](shell::Shell& sh, platform::Platform&) { close_control_window(sh); })};
}

}  // namespace control
