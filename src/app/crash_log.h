// The crash hook: every unrecoverable error of any thread is appended to errores.log in the
// application-data folder, with the time, the version and a stack trace. The log is only ever
// appended to: nothing truncates, moves or reads it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// <app_dir>/errores.log
std::filesystem::path error_log_path(const std::filesystem::path& app_dir);

// The application-data folder log_panic writes into from now on; nothing means standard error
// only. Set before any thread that may crash starts.
void set_error_log_folder(std::optional<std::filesystem::path> app_dir);

// "[<seconds>] v0.9.0 <description>\n<stack>\n\n"
std::string format_panic_record(long long unix_seconds, std::string_view description, std::string_view stack);

// Writes the record (in one append, so records of several threads do not mix) and the
// description to standard error. Takes no lock.
void log_panic(std::string_view description);

// Sets the log folder and installs log_panic for the thread wrapper and std::terminate, and the
// fault handler for fatal signals. Process-wide.
void install_crash_hooks(const std::optional<std::filesystem::path>& app_dir);

}  // namespace app
