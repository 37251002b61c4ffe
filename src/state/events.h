// Events to the pages: the names of all of them and the emit functions of the recurring
// payloads. Every emit goes through the shell's emit_all / emit_to; a window that is missing or
// a page that does not listen is no error, and nothing is queued, so no emit has a result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"
#include "state/config.h"
#include "state/event_name.h"
#include "state/payloads.h"

namespace state {

namespace event {
inline constexpr EventName kConfig = "tovask:config";
inline constexpr EventName kLang = "tovask:lang";
inline constexpr EventName kUpdate = "tovask:update";
inline constexpr EventName kUpdateProgress = "tovask:update-progress";
inline constexpr EventName kStatus = "tovask:status";
inline constexpr EventName kState = "tovask:state";
inline constexpr EventName kLoad = "tovask:load";
inline constexpr EventName kOptimized = "tovask:optimized";
inline constexpr EventName kToast = "tovask:toast";    // a failure, shown as an error toast
inline constexpr EventName kNotice = "tovask:notice";  // a word that is no failure: an ordinary toast
inline constexpr EventName kGoto = "tovask:goto";
inline constexpr EventName kMedia = "tovask:media";
inline constexpr EventName kIslaMedia = "isla:media";
inline constexpr EventName kIslaPower = "isla:power";
inline constexpr EventName kIslaAlert = "isla:alert";
inline constexpr EventName kIslaStyle = "isla:style";
inline constexpr EventName kIslaConvert = "isla:convert";
inline constexpr EventName kIslaFiles = "isla:files";
inline constexpr EventName kIslaDevice = "isla:device";
inline constexpr EventName kIslaWeather = "isla:weather";
inline constexpr EventName kIslaVisible = "isla:visible";
inline constexpr EventName kIslaHover = "isla:hover";
inline constexpr EventName kDockState = "dock:state";
inline constexpr EventName kDockVisible = "dock:visible";
inline constexpr EventName kDockHover = "dock:hover";
inline constexpr EventName kControlVisible = "control:visible";
inline constexpr EventName kControlHover = "control:hover";
inline constexpr EventName kMenubarVisible = "menubar:visible";
inline constexpr EventName kMenubarHover = "menubar:hover";
inline constexpr EventName kMenubarApp = "menubar:app";
inline constexpr EventName kSpotOpen = "spot:open";
inline constexpr EventName kStartOpen = "start:open";
}  // namespace event

void emit(shell::Shell& shell, EventName name, const Json& payload);
void emit_to(shell::Shell& shell, std::string_view label, EventName name, const Json& payload);

// tovask:config to every open window in the form it may see: main in full (AI key, no widget
// keys), wall-<n> and wedit with the widget keys and no AI key, every other without either.
// Never call it while holding the AppState lock: pass a copy.
void emit_config(shell::Shell& shell, const Config& settings);
void emit_update_progress(shell::Shell& shell, std::uint64_t percent);
void emit_load(shell::Shell& shell, const std::string& label, const LoadMessage& message);
// tovask:toast, tovask:notice or tovask:goto to main, with a JSON string.
void emit_to_main(shell::Shell& shell, EventName name, const std::string& message);
void emit_toast(shell::Shell& shell, const std::string& message);
// tovask:notice to main, with a JSON string.
void emit_notice(shell::Shell& shell, const std::string& message);
// isla:files: the paths as a JSON array of strings, in the order given.
void emit_isla_files(shell::Shell& shell, const std::vector<std::string>& paths);
void emit_convert_progress(shell::Shell& shell, const ConvertProgress& progress);
void emit_dock_state(shell::Shell& shell, const DockState& state);
// An overlay's :visible or :hover event, true or false; the label and the whole name are two
// literals ("dock" with dock:hover), never put together.
void emit_flag(shell::Shell& shell, std::string_view label, EventName name, bool value);
// spot:open or start:open, with null.
void emit_open(shell::Shell& shell, std::string_view label, EventName name);

}  // namespace state
