/*
 * Ties the menu_bar setting to creating and closing the menu bar's window.
 */
#include "menubar/config_reactions.h"

#include "menubar/menubar.h"

namespace menubar {

state::ConfigReactions window_reactions() {
  return {state::window_switch<&state::Config::menu_bar>(create_menubar_window, close_menubar_window)};
}

}  // namespace menubar
