/*
 * Stores the chosen language under the lock, then relabels the tray and sends the events from a
 * copy, with the lock released.
 */
#include "state/set_lang.h"

#include "state/app_state.h"
#include "state/builtin.h"
#include "state/events.h"
#include "state/lang.h"
#include "state/store.h"

namespace state {

std::string set_lang(shell::Shell& shell, platform::Files& files, std::string_view requested,
                     const std::function<void()>& relabel_tray) {
  const std::string kept = requested == "es" || requested == "en" || requested == "fr" ? std::string(requested) : "";
  // The settings hold `kept` while windows get `code`: "de" stores "" and sends what resolve_lang
  // picks.
  const std::string code(resolve_lang(kept, files));
  Config copy;
  {
    auto data = app_state(shell).lock();
    data->config.lang = kept;
    relabel_builtin_wallpapers(data->library.all());
    save_state(*data);
    copy = clone_config(data->config);
  }
  if (relabel_tray) relabel_tray();
  emit_config(shell, copy);
  emit(shell, event::kLang, Json(code));
  return code;
}

}  // namespace state
