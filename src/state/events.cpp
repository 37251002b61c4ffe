/*
 * Turns values into JSON payloads and passes them to the shell, for all windows or for one label.
 * Most senders fix the label or the event name and go through emit or emit_to, so callers supply
 * little more than the value. The settings event bypasses both, because its content depends on the
 * window that receives it.
 */
#include "state/events.h"

#include <vector>

#include "state/settings_json.h"

namespace state {

void emit(shell::Shell& shell, EventName name, const Json& payload) { shell.emit_all(name, payload); }

void emit_to(shell::Shell& shell, std::string_view label, EventName name, const Json& payload) {
  shell.emit_to(label, name, payload);
}

void emit_config(shell::Shell& shell, const Config& settings) {
  // Each form is built and sent once, to every window that sees it, and only when one does.
  std::vector<std::string> full, with_widget_keys, without_keys;
  // With main, wall-0, wall-1 and dock open, main and dock each stand alone and the two walls
  // share a group, so three payloads are built for four windows.
  for (const std::string& label : shell.window_labels())
    (label == "main" ? full : receives_service_keys(label) ? with_widget_keys : without_keys).push_back(label);
  // The first label stands for its whole group, so the grouping above must separate every form
  // that settings_for_window can give; otherwise a window could receive keys meant for another.
  for (const auto* group : {&full, &with_widget_keys, &without_keys})
    if (!group->empty()) shell.emit_to_each(*group, event::kConfig, settings_for_window(settings, group->front()));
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

void emit_notice(shell::Shell& shell, const std::string& message) { emit_to_main(shell, event::kNotice, message); }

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
