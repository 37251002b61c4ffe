/*
 * Builds the tray menu as a plain model and keeps a copy of it, so later changes edit that copy
 * and hand the whole model to the shell again. The id strings tie the parts together: relabel and
 * set_autostart_check find their items by the ids that tray_menu_model wrote. The lock is held
 * across the shell call, so two threads cannot hand over their models in the wrong order. Toggling
 * autostart runs from the saved setting through the system entry to the check mark and last to the
 * pages.
 */
#include "app/tray.h"

#include <iostream>

#include "state/events.h"
#include "state/lang.h"
#include "state/store.h"

namespace app {

TrayLabels tray_labels() {
  using state::pick_text;
  return {std::string(pick_text({"Open Quillbeam", "Abrir Quillbeam", "Ouvrir Quillbeam"})),
          std::string(pick_text({"Pause / resume all", "Pausar / reanudar todo", "Mettre en pause / reprendre tout"})),
          std::string(pick_text({"Check for updates", "Buscar actualizaciones", "Rechercher des mises à jour"})),
          std::string(pick_text({"Quit", "Salir", "Quitter"}))};
}

std::string autostart_label() {
  return std::string(state::pick_text({"Start with the computer", "Iniciar con el ordenador", "Lancer au démarrage"}));
}

shell::TrayModel tray_menu_model(bool autostart) {
  const TrayLabels l = tray_labels();
  shell::TrayModel m;
  m.tooltip = "Dravo OS Quillbeam";
  // The entry with an empty id matches no branch in relabel, so a language change leaves it as it
  // is.
  m.items = {{"open", l.open},
             {"pause", l.pause},
             {"update", l.update},
             {"autostart", autostart_label(), false, true, true, autostart},
             {"", "", true},
             {"quit", l.quit}};
  return m;
}

base::Status TrayMenu::install(shell::TrayModel menu, std::optional<platform::Image> icon) {
  // An image with a zero side counts as no icon. The test comes before the lock and the
  // assignment, so a refused call leaves an earlier model in place.
  if (!icon || icon->width == 0 || icon->height == 0) return base::err("sin icono");
  menu.icon = std::move(*icon);
  std::lock_guard lock(mu_);
  model_ = std::move(menu);
  shell_.set_tray(*model_);
  return {};
}

bool TrayMenu::installed() const {
  std::lock_guard lock(mu_);
  return model_.has_value();
}

std::optional<shell::TrayModel> TrayMenu::model() const {
  std::lock_guard lock(mu_);
  return model_;
}

void TrayMenu::relabel() {
  const TrayLabels l = tray_labels();
  std::lock_guard lock(mu_);
  // Before install there is no model to edit. tray_menu_model reads the language whenever it is
  // called.
  if (!model_) return;
  for (auto& item : model_->items) {
    if (item.id == "open") item.text = l.open;
    else if (item.id == "pause") item.text = l.pause;
    else if (item.id == "update") item.text = l.update;
    else if (item.id == "quit") item.text = l.quit;
    else if (item.id == "autostart") item.text = autostart_label();
  }
  shell_.set_tray(*model_);
}

void TrayMenu::set_autostart_check(bool on) {
  std::lock_guard lock(mu_);
  if (!model_) return;
  for (auto& item : model_->items)
    if (item.id == "autostart") item.checked = on;
  shell_.set_tray(*model_);
}

void show_main_window(shell::Shell& shell) {
  if (!shell.has_window("main")) return;
  (void)shell.unminimize("main");
  (void)shell.show("main");
  (void)shell.set_focus("main");
}

void open_settings_view(shell::Shell& shell) {
  show_main_window(shell);
  state::emit_to_main(shell, state::event::kGoto, "settings");
}

void toggle_autostart(shell::Shell& shell, const WallCalls& wall, TrayMenu& tray) {
  auto& shared = state::app_state(shell);
  bool on = false;
  state::Config copy;
  {
    // Flip, save and copy happen while `data` is held, so two quick toggles cannot both start from
    // the same old value. The copy lets the pages be told after `data` is released.
    auto data = shared.lock();
    on = !data->config.autostart;
    data->config.autostart = on;
    state::save_state(*data);
    copy = state::clone_config(data->config);
  }
  // A failure is only reported: the setting stays as the user asked, and the check mark and the
  // pages show the setting.
  if (auto st = wall.set_autostart(on); !st) std::cerr << "Inicio con Windows: " << st.error() << "\n";
  tray.set_autostart_check(on);
  state::emit_config(shell, copy);
}

}  // namespace app
