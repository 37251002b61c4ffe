// The crash hook: every unrecoverable error of any thread is appended to errores.log in the
// application-data folder, with the time, the version and a stack trace.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// APPDATA\com.corvantix.tovask\errores.log, or HOME/Library/Application Support/… when APPDATA
// is not set; nothing when neither is.
std::optional<std::filesystem::path> error_log_path();

// "[<seconds>] v0.9.0 <description>\n<stack>\n\n"
std::string format_panic_record(long long unix_seconds, std::string_view description, std::string_view stack);

// The calling thread's stack, one frame per line.
std::string capture_stack();

// Writes the record (in one append) and the description to standard error.
void log_panic(std::string_view description);

// Installs log_panic for the thread wrapper, std::terminate and fatal signals. Process-wide.
void install_crash_hooks();

}  // namespace app
