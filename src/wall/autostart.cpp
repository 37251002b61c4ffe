/*
 * Switches the start with Windows on or off by running reg and judging by its exit code. The older
 * value is deleted first and that result ignored, since it is usually absent; then the current
 * value is added or deleted.
 */
#include "wall/autostart.h"

#include "state/lang.h"
#include "wall/texts.h"

namespace wall {
namespace {

base::Result<platform::RunOutput> reg(platform::Processes& processes, std::vector<std::string> args) {
  platform::RunRequest req;
  req.argv = {"reg"};
  req.argv.insert(req.argv.end(), args.begin(), args.end());
  // Nothing reads reg's output, only its exit code; no_window keeps a console from flashing up.
  req.capture = false;
  req.no_window = true;
  return processes.run(req);
}

}  // namespace

base::Status set_autostart(platform::Processes& processes, bool on) {
  const auto exe = processes.image_path(processes.current_pid());
  if (!exe) return state::text_error(on ? text::kAutostartOnFailed : text::kAutostartOffFailed);
  (void)reg(processes, {"delete", kRunKey, "/v", "Tovask", "/f"});
  // The inner quotes become part of the stored value, so a path such as C:\My Apps\q.exe stays one
  // word before --tray. /f keeps reg from asking before it overwrites or deletes.
  QB_TRY(r, on ? reg(processes, {"add", kRunKey, "/v", "Quillbeam", "/t", "REG_SZ", "/f", "/d",
                                  "\"" + exe->string() + "\" --tray"})
                : reg(processes, {"delete", kRunKey, "/v", "Quillbeam", "/f"}));
  if (r->exit_code == 0) return {};
  if (on) return state::text_error(text::kAutostartOnFailed);
  // reg also fails when there was nothing to delete; only a value still there is a failure.
  auto still = reg(processes, {"query", kRunKey, "/v", "Quillbeam"});
  if (still && still->exit_code == 0) return state::text_error(text::kAutostartOffFailed);
  return {};
}

// A failure is dropped so that start-up goes on. With the setting off, an existing entry is not
// touched.
void init_autostart(platform::Processes& processes, bool on) {
  if (on) (void)set_autostart(processes, true);
}

void register_restart(platform::Processes& processes) { (void)processes.register_restart("--tray"); }

}  // namespace wall
