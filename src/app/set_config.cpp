#include "app/set_config.h"

#include <functional>
#include <string>

#include "app/app.h"
#include "base/json_args.h"
#include "base/unicode.h"
#include "control/control.h"
#include "dock/dock_state.h"
#include "dock/dock_window.h"
#include "dock/taskbar_setting.h"
#include "isla/island.h"
#include "menubar/menubar.h"
#include "state/app_state.h"
#include "state/bounds.h"
#include "state/events.h"
#include "state/lang.h"
#include "state/secrets.h"
#include "state/settings_json.h"
#include "state/store.h"

namespace app {
namespace {

constexpr state::TextTriple kAiKeyNotSaved{
    "Your AI key couldn't be protected for this Windows account, so it wasn't saved; it works until Quillbeam "
    "closes. Your other settings were saved.",
    "No pude proteger tu clave de la IA para esta cuenta de Windows, así que no se guardó; funciona hasta que "
    "cierres Quillbeam. El resto de tus ajustes sí se guardó.",
    "Impossible de protéger votre clé de l'IA pour ce compte Windows : elle n'a pas été enregistrée et fonctionne "
    "jusqu'à la fermeture de Quillbeam. Vos autres réglages ont été enregistrés."};

bool blank(const std::string& s) { return base::trim_unicode_space(s).empty(); }

// A window switched on or off; opening it may fail.
base::Status toggle_window(bool on, const std::function<base::Status()>& open, const std::function<void()>& close) {
  if (on) return open();
  close();
  return {};
}

// Brings the running system in line with the change from `old` to `now`. Stops at the first
// action whose failure ends the command.
base::Status apply_change(App& app, const state::Config& old, const state::Config& now) {
  auto& sh = app.shell();
  auto& pf = app.platform();
  if (old.isla != now.isla)
    if (auto st = toggle_window(now.isla, [&] { return isla::create_isla_window(sh, pf); },
                                [&] { isla::close_isla_window(sh); });
        !st)
      return st;
  if (old.autostart != now.autostart) {
    QB_TRY_OK(app.wall().set_autostart(now.autostart));
    app.tray().set_autostart_check(now.autostart);
  }
  if (old.isla_sides != now.isla_sides || old.notch_left != now.notch_left || old.notch_right != now.notch_right ||
      blank(old.shortcut_name) != blank(now.shortcut_name))
    isla::apply_isla_style(sh, pf);
  if (old.clip_history && !now.clip_history) isla::clear_clip_history(sh);
  if (old.isla_style != now.isla_style) isla::apply_isla_style(sh, pf);
  if (old.dock != now.dock)
    if (auto st = toggle_window(now.dock, [&] { return dock::create_dock_window(sh, pf); },
                                [&] { dock::close_dock_window(sh); });
        !st)
      return st;
  if (old.menu_bar != now.menu_bar)
    if (auto st = toggle_window(now.menu_bar, [&] { return menubar::create_menubar_window(sh, pf); },
                                [&] { menubar::close_menubar_window(sh, pf); });
        !st)
      return st;
  if (old.control_center != now.control_center)
    if (auto st = toggle_window(now.control_center, [&] { return control::create_control_window(sh, pf); },
                                [&] { control::close_control_window(sh); });
        !st)
      return st;
  if (old.dock != now.dock || old.hide_taskbar != now.hide_taskbar) dock::apply_hide_taskbar(sh, pf);
  if (old.dock_position != now.dock_position) {
    dock::reset_dock_placement(sh);
    (void)dock::place_dock_window(sh, pf);
  }
  if (old.dock_size != now.dock_size || old.dock_magnify != now.dock_magnify || old.dock_mac_icons != now.dock_mac_icons ||
      old.dock_glass_icons != now.dock_glass_icons || old.dock_position != now.dock_position ||
      old.dock_mag != now.dock_mag || old.dock_tint != now.dock_tint)
    dock::refresh_dock(sh, pf);
  return {};
}

}  // namespace

base::Result<base::Json> set_config(App& app, std::string_view caller, const base::Json& value) {
  auto incoming = state::settings_from_value(value);
  if (!incoming) return base::arg_error("set_config", "config", incoming.error());
  QB_TRY_OK(state::check_page_config(*incoming));

  auto& shared = state::app_state(app.shell());
  state::Config old, now;
  state::UnprotectedKeys unprotected;
  {
    auto data = shared.lock();
    old = state::clone_config(data->config);
    state::Config next = std::move(*incoming);
    state::keep_owned_keys(next, data->config);
    if (caller != "main") {
      // Only the main window is sent the AI key; any other caller sent back an empty one. It
      // alone may also choose the service the key goes to.
      next.ai_key = data->config.ai_key;
      next.ai_key_seal = data->config.ai_key_seal;
      next.ai_preset = data->config.ai_preset;
    }
    data->config = std::move(next);
    state::normalise_config(data->config);
    unprotected = state::save_state(*data);
    now = state::clone_config(data->config);
  }
  if (unprotected.ai_key) state::emit_toast(app.shell(), std::string(state::pick_text(kAiKeyNotSaved)));

  // A failed action ends the command with its text: the record stays saved as sent, and the
  // calling page, which keeps its own copy, is the only one told.
  QB_TRY_OK(apply_change(app, old, now));
  state::emit_config(app.shell(), now);
  app.wall().publish_wall_statuses(app.wall().compute_wall_statuses());
  return state::settings_for_window(now, caller);
}

}  // namespace app
