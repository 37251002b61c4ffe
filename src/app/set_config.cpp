#include "app/set_config.h"

#include <string>

#include "app/app.h"
#include "app/config_reactions.h"
#include "base/json_args.h"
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
  QB_TRY_OK(state::run_config_reactions(config_reactions(app), app.shell(), app.platform(), old, now));
  state::emit_config(app.shell(), now);
  app.wall().publish_wall_statuses(app.wall().compute_wall_statuses());
  return state::settings_for_window(now, caller);
}

}  // namespace app
