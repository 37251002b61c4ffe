/*
 * Opens the widget editor over the primary monitor, stores the layout it sends back and reports
 * the battery. Saving changes the shared settings and writes them out under the lock, then
 * announces a copy once the lock is released. Closing the editor is left to a later job of the
 * event loop, so the call that asked for the save can be answered first.
 */
#include "widgets/widget_editor.h"

#include "desk/power_state.h"
#include "isla/window.h"
#include "state/app_state.h"
#include "state/events.h"
#include "state/lang.h"
#include "state/store.h"

namespace widgets {
namespace {

constexpr state::TextTriple kEditorTitle{"Edit widgets", "Editar widgets", "Modifier les widgets"};
constexpr state::TextTriple kServiceKeyNotSaved{
    "A widget's service key couldn't be protected for this Windows account, so it wasn't saved; it works until "
    "Quillbeam closes. Your widgets were saved.",
    "No pude proteger la clave de servicio de un widget para esta cuenta de Windows, así que no se guardó; funciona "
    "hasta que cierres Quillbeam. Tus widgets sí se guardaron.",
    "Impossible de protéger la clé de service d'un widget pour ce compte Windows : elle n'a pas été enregistrée et "
    "fonctionne jusqu'à la fermeture de Quillbeam. Vos widgets ont été enregistrés."};

}  // namespace

// An editor that already exists is only brought into focus; its size and place are not adjusted if
// the monitor has changed since.
base::Status open_widget_editor(shell::Shell& shell, platform::Platform& platform) {
  if (!shell.has_window(kEditorLabel)) {
    const auto m = isla::primary_monitor_rect(platform.monitors());
    if (!m) return state::text_error(state::kNoDisplay);
    // The monitor's bounds are divided by its scale before they go to the shell: 3840 by 2160 at
    // scale 1.5 asks for a window of 2560 by 1440. A scale of 0 or less is taken as 1, which
    // avoids dividing by zero.
    const double s = m->scale > 0 ? m->scale : 1.0;
    QB_TRY_OK(shell.create_window(shell::WindowOptions{.label = kEditorLabel,
                                                       .page = "widgets_edit.html",
                                                       .title = std::string(state::pick_text(kEditorTitle)),
                                                       .width = m->width / s,
                                                       .height = m->height / s,
                                                       .x = m->x / s,
                                                       .y = m->y / s,
                                                       .transparent = true,
                                                       .decorations = false,
                                                       .always_on_top = true,
                                                       .skip_taskbar = true,
                                                       .resizable = false,
                                                       .visible = true}));
  }
  (void)shell.set_focus(kEditorLabel);
  // A failed focus is not an error, since the window exists by now.
  return {};
}

// The grid flag takes effect only together with a layout; given alone it is ignored, and the call
// just closes the editor.
void widgets_save(shell::Shell& shell, std::optional<std::vector<state::WidgetItem>> layout, std::optional<bool> grid) {
  if (layout) {
    state::Config copy;
    state::UnprotectedKeys unprotected;
    {
      // The lock covers the change, the save and the copy, so what is stored and what is announced
      // describe the same settings. The inner block ends it before any event is emitted.
      auto data = state::app_state(shell).lock();
      auto& c = data->config;
      if (grid) c.widgets_grid = *grid;
      c.widgets.clear();
      // The kinds are collected before the layout is moved into the settings, as it can't be read
      // afterwards. There is one entry per widget, so two clocks give "clock" twice.
      for (const auto& item : *layout) c.widgets.push_back(item.kind);
      c.widget_layout = std::move(*layout);
      unprotected = state::save_state(*data);
      copy = state::clone_config(c);
    }
    state::emit_config(shell, copy);
    // The layout itself has been handled by this point; the message concerns only service keys
    // that could not be protected, and it appears once however many there are.
    if (unprotected.service_keys > 0) state::emit_toast(shell, std::string(state::pick_text(kServiceKeyNotSaved)));
  }
  // The editor's own page is usually the caller: it is closed after this call has been answered,
  // so the page hears the answer rather than its connection closing.
  shell.post([&shell] {
    // Whether the window exists is checked when the job runs, not when it is queued, because it
    // may have been closed in between. The job holds the shell by reference, so the shell must
    // outlive it.
    if (shell.has_window(kEditorLabel)) (void)shell.destroy(kEditorLabel);
  });
}

// On mains power at 80 percent the reply is [true, 80]; any known state other than mains gives
// false.
base::Json battery_state(platform::Power& power) {
  const auto b = desk::battery_status(power);
  if (b.state == desk::PowerState::kUnknown) return nullptr;
  return base::Json::array({b.state == desk::PowerState::kOnMains, b.percent});
}

}  // namespace widgets
