// The running applications of the force-quit panel, grouped by application key, and ending the
// processes of one of them. Only processes the panel was last shown are ended, and only while
// they still run the application they were listed under, so that a process id that ended and
// came back for another program is never reached.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "dock/app_windows.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace menubar {

// One application of the panel: the name, the key of the first window met, its processes.
struct RunningApp {
  std::string name;
  std::string key;
  std::vector<platform::Pid> pids;
};

// The handles of the listed windows of `pid`, in list order.
std::vector<platform::Hwnd> windows_of_process(const std::vector<dock::AppWindow>& windows, platform::Pid pid);

// Whether `pid` runs now and gives the application key `key`.
bool runs_app(platform::Platform& platform, platform::Pid pid, const std::string& key);

// The windows of other processes grouped by lower-cased key in the order first met, the Windows
// shell left out; remembered as the panel's list.
std::vector<RunningApp> list_running_apps(shell::Shell& shell, platform::Platform& platform);
// [{"name","key","pids"}...], compact.
base::Json running_apps_json(const std::vector<RunningApp>& apps);

// Force-quits each process in order; the text of the last one that failed, or success. A process
// not in the panel's last list, or no longer running the application it was listed under,
// fails without being touched.
base::Status menubar_kill(shell::Shell& shell, platform::Platform& platform, const std::vector<platform::Pid>& pids);

// "That app is no longer running", by the UI language.
base::Error app_gone_error();

}  // namespace menubar
