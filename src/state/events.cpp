#include "state/events.h"

#include <optional>

#include "state/settings_json.h"

namespace state {

void emit(shell::Shell& shell, EventName name, const Json& payload) { shell.emit_all(name, payload); }

void emit_to(shell::Shell& shell, std::string_view label, EventName name, const Json& payload) {
  shell.emit_to(label, name, payload);
}

void emit_config(shell::Shell& shell, const Config& settings) {
  // Each version is built once, and only when a window needs it.
  std::optional<Json> full, with_widget_keys, without_keys;
  for (const std::string& label : shell.window_labels()) {
    std::optional<Json>* slot = &without_keys;
    if (label == "main")
      slot = &full;
    else if (receives_service_keys(label))
      slot = &with_widget_keys;
    if (!*slot) *slot = settings_for_window(settings, label);
    shell.emit_to(label, event::kConfig, **slot);
  }
}

void emit_update_progress(shell::Shell& shell, std::uint64_t percent) {
  emit(shell, event::kUpdateProgress, Json(percent));
}

void emit_load(shell::Shell& shell, const std::string& label, const LoadMessage& message) {
  emit_to(shell, label, event::kLoad, load_message_json(message));
}

void emit_to_main(shell::Shell& shell, EventName name, const std::string& message) {
  emit_to(shell, "main", name, Json(message));
}

void emit_toast(shell::Shell& shell, const std::string& message) { emit_to_main(shell, event::kToast, message); }

void emit_isla_files(shell::Shell& shell, const std::vector<std::string>& paths) {
  emit_to(shell, "isla", event::kIslaFiles, Json(paths));
}

void emit_convert_progress(shell::Shell& shell, const ConvertProgress& progress) {
  emit_to(shell, "isla", event::kIslaConvert, convert_progress_json(progress));
}

void emit_dock_state(shell::Shell& shell, const DockState& state) {
  emit_to(shell, "dock", event::kDockState, dock_state_json(state));
}

void emit_flag(shell::Shell& shell, std::string_view label, EventName name, bool value) {
  emit_to(shell, label, name, Json(value));
}

void emit_open(shell::Shell& shell, std::string_view label, EventName name) {
  emit_to(shell, label, name, Json(nullptr));
}

}  // namespace state
