/*
 * Turns an unrecoverable error into a timed record with a stack trace, appended to the log file,
 * and sends the bare description to standard error. install_crash_hooks sets the folder before it
 * routes thread crashes and std::terminate to log_panic, so the first crash already finds it.
 * Fatal faults bypass log_panic: their handler is given the log's path up front.
 */
#include "app/crash_log.h"

#include <chrono>
#include <cstdlib>
#include <exception>

#include "base/clock.h"
#include "base/os/crash_support.h"
#include "base/os/file_io.h"
#include "base/thread.h"
#include "context/context_config.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// Written before the threads start, only read afterwards.
std::optional<fs::path> g_log_folder;

void on_terminate() {
  std::string what = "terminate called";
  // Null when std::terminate was called with no exception in flight; the default text then stands.
  if (auto e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      what = std::string("uncaught exception: ") + ex.what();
    } catch (...) {
      what = "uncaught exception of unknown type";
    }
  }
  log_panic("thread '" + base::current_thread_name() + "' " + what);
  // Ends the process without running destructors or atexit handlers, which could fail again while
  // other threads still run.
  std::_Exit(101);
}

void append_record(const fs::path& folder, std::string_view record) {
  std::error_code ec;
  // The error is dropped, so a folder that cannot be made does not keep log_panic from writing to
  // standard error.
  fs::create_directories(folder, ec);
  if (auto file = base::os::File::open(error_log_path(folder), base::os::File::Mode::kAppend))
    (void)file->write_all(record);
}

}  // namespace

fs::path error_log_path(const fs::path& app_dir) { return app_dir / "errores.log"; }

void set_error_log_folder(std::optional<fs::path> app_dir) { g_log_folder = std::move(app_dir); }

std::string format_panic_record(long long unix_seconds, std::string_view description, std::string_view stack) {
  std::string r = "[" + std::to_string(unix_seconds) + "] v" + context::kVersion + " ";
  r += description;
  r += "\n";
  r += stack;
  // The stack's own line break is not doubled: "a" and "a\n" both end the record as "a\n\n".
  if (!r.empty() && r.back() != '\n') r += "\n";
  r += "\n";
  return r;
}

void log_panic(std::string_view description) {
  const std::string record = format_panic_record(base::unix_seconds(std::chrono::system_clock::now()), description,
                                                 base::os::capture_stack());
  if (g_log_folder) append_record(*g_log_folder, record);
  std::string line(description);
  line += "\n";
  base::os::write_standard_error(line);
}

void install_crash_hooks(const std::optional<fs::path>& app_dir) {
  set_error_log_folder(app_dir);
  base::set_crash_hook(&log_panic);
  std::set_terminate(&on_terminate);
  base::os::FaultLog faults{std::nullopt, context::kVersion};
  if (app_dir) faults.file = error_log_path(*app_dir);
  base::os::on_fatal_faults(faults);
}

}  // namespace app
