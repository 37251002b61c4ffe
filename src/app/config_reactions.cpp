/*
 * Joins the window and settings reactions of the separate areas into one list whose order is the
 * order they run in.
 */
#include "app/config_reactions.h"

#include "app/app.h"
#include "control/config_reactions.h"
#include "dock/config_reactions.h"
#include "isla/config_reactions.h"
#include "menubar/config_reactions.h"

namespace app {
namespace {

// Start with Windows: the wallpapers' run entry, then the tray's check mark once it is set.
state::ConfigReactions autostart_reactions(App& app) {
  // The lambda keeps a reference to `app`, so the app must outlive the returned reactions.
  return {{state::any_changed<&state::Config::autostart>,
           [&app](shell::Shell&, platform::Platform&, const state::Config& now) -> base::Status {
             // A failure returns here, so the tray's check mark keeps its old state instead of
             // showing a setting that was not applied.
             QB_TRY_OK(app.wall().set_autostart(now.autostart));
             app.tray().set_autostart_check(now.autostart);
             return {};
           },
           true}};
}

}  // namespace

state::ConfigReactions config_reactions(App& app) {
  state::ConfigReactions all;
  for (auto part : {isla::window_reactions(), autostart_reactions(app), isla::settings_reactions(),
                    dock::window_reactions(), menubar::window_reactions(), control::window_reactions(),
                    dock::settings_reactions()})
    for (auto& r : part) all.push_back(std::move(r));
  return all;
}

}  // namespace app
