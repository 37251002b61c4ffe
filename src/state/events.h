// Events to the pages: the names of all of them, the rule names follow, and the emit functions
// of the recurring payloads. Every emit goes through the shell's emit_all / emit_to.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/shell.h"
#include "state/config.h"
#include "state/payloads.h"

namespace state {

namespace event {
inline constexpr std::string_view kConfig = "tovask:config";
inline constexpr std::string_view kLang = "tovask:lang";
inline constexpr std::string_view kUpdate = "tovask:update";
inline constexpr std::string_view kUpdateProgress = "tovask:update-progress";
inline constexpr std::string_view kStatus = "tovask:status";
inline constexpr std::string_view kState = "tovask:state";
inline constexpr std::string_view kLoad = "tovask:load";
inline constexpr std::string_view kOptimized = "tovask:optimized";
inline constexpr std::string_view kToast = "tovask:toast";
inline constexpr std::string_view kGoto = "tovask:goto";
inline constexpr std::string_view kMedia = "tovask:media";
inline constexpr std::string_view kIslaMedia = "isla:media";
inline constexpr std::string_view kIslaPower = "isla:power";
inline constexpr std::string_view kIslaAlert = "isla:alert";
inline constexpr std::string_view kIslaStyle = "isla:style";
inline constexpr std::string_view kIslaConvert = "isla:convert";
inline constexpr std::string_view kIslaFiles = "isla:files";
inline constexpr std::string_view kIslaDevice = "isla:device";
inline constexpr std::string_view kIslaWeather = "isla:weather";
inline constexpr std::string_view kIslaVisible = "isla:visible";
inline constexpr std::string_view kIslaHover = "isla:hover";
inline constexpr std::string_view kDockState = "dock:state";
inline constexpr std::string_view kDockVisible = "dock:visible";
inline constexpr std::string_view kDockHover = "dock:hover";
inline constexpr std::string_view kControlVisible = "control:visible";
inline constexpr std::string_view kControlHover = "control:hover";
inline constexpr std::string_view kMenubarVisible = "menubar:visible";
inline constexpr std::string_view kMenubarHover = "menubar:hover";
inline constexpr std::string_view kMenubarApp = "menubar:app";
inline constexpr std::string_view kSpotOpen = "spot:open";
inline constexpr std::string_view kStartOpen = "start:open";
}  // namespace event

// Who receives an event: every window, or the one window with this label ("wall-" stands for
// the wallpaper window of the monitor concerned).
struct EventTarget {
  std::string_view name;
  std::string_view target;  // "" for every window
};

// All events the core sends, with their targets.
const std::array<EventTarget, 31>& all_events();

// Letters and digits (of any script), '-', '/', ':' and '_'; not empty.
bool valid_event_name(std::string_view name);

// The shell's two deliveries behind the name rule. A missing window or a page that does not
// listen is no error; nothing is queued.
base::Status emit(shell::Shell& shell, std::string_view name, const Json& payload);
base::Status emit_to(shell::Shell& shell, std::string_view label, std::string_view name, const Json& payload);

// tovask:config to every open window in the form it may see: main in full (AI key, no widget
// keys), wall-<n> and wedit with the widget keys and no AI key, every other without either.
// Never call it while holding the AppState lock: pass a copy.
base::Status emit_config(shell::Shell& shell, const Config& settings);
base::Status emit_update_progress(shell::Shell& shell, std::uint64_t percent);
base::Status emit_load(shell::Shell& shell, const std::string& label, const LoadMessage& message);
// tovask:toast or tovask:goto to main, with a JSON string.
base::Status emit_to_main(shell::Shell& shell, std::string_view name, const std::string& message);
base::Status emit_toast(shell::Shell& shell, const std::string& message);
base::Status emit_isla_files(shell::Shell& shell, const std::vector<std::string>& paths);
base::Status emit_convert_progress(shell::Shell& shell, const ConvertProgress& progress);
base::Status emit_dock_state(shell::Shell& shell, const DockState& state);
// A window's :visible or :hover event; label and name are passed as two literals.
base::Status emit_flag(shell::Shell& shell, std::string_view label, std::string_view name, bool value);
// spot:open / start:open, with null.
base::Status emit_open(shell::Shell& shell, std::string_view label, std::string_view name);

}  // namespace state
