/*
 * Supplies two tables that tie configuration changes to actions on the island. An entry pairs a
 * test on the old and new settings with the action to run, and two of the entries share restyle,
 * which reapplies the whole style instead of patching one part.
 */
#include "isla/config_reactions.h"

#include "base/unicode.h"
#include "isla/clip_history.h"
#include "isla/window.h"

namespace isla {
namespace {

using state::Config;

// Whitespace counts as blank, so a change of shortcut name from "" to "  " triggers nothing, nor
// does "A" to "B"; "" to "A" does.
bool blank(const std::string& s) { return base::trim_unicode_space(s).empty(); }

base::Status restyle(shell::Shell& sh, platform::Platform& pf, const Config&) {
  apply_isla_style(sh, pf);
  return {};
}

}  // namespace

state::ConfigReactions window_reactions() {
  return {state::window_switch<&Config::isla>(create_isla_window,
                                               [](shell::Shell& sh, platform::Platform&) { close_isla_window(sh); })};
}

state::ConfigReactions settings_reactions() {
  return {
      // The sides and the notch's contents; the shortcut's name counts only as there or not.
      {[](const Config& old, const Config& now) {
         return state::any_changed<&Config::isla_sides, &Config::notch_left, &Config::notch_right>(old, now) ||
                blank(old.shortcut_name) != blank(now.shortcut_name);
       },
       restyle},
      // Switched off, the history is forgotten.
      {[](const Config& old, const Config& now) { return old.clip_history && !now.clip_history; },
       [](shell::Shell& sh, platform::Platform&, const Config&) {
         // Only the change from on to off gets here; turning the history on leaves its contents
         // alone.
         clear_clip_history(sh);
         return base::Status{};
       }},
      {state::any_changed<&Config::isla_style>, restyle},
  };
}

}  // namespace isla
