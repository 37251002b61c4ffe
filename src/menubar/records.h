// The menu bar's process-wide records, each behind its own lock, held only to copy or replace it:
// the page's solid zones, the application in front, and the running applications the force-quit
// panel was last shown.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/guarded.h"
#include "base/json_args.h"
#include "platform/types.h"
#include "shell/shell.h"

namespace menubar {

// The bar strip and the open drop-down, in CSS pixels relative to the window.
struct MenuBarZones {
  base::HitRect bar;
  std::optional<base::HitRect> drop;
};

// The last foreground window of another process, as the watcher recorded it.
struct FrontAppRecord {
  std::string key;  // the application key of its process
  std::string name;
  bool explorer = false;  // the key names the Windows shell
  platform::Hwnd hwnd = 0;
  platform::Pid pid = 0;  // for a hosted application, the process of its content
};

// One process the force-quit panel offered, under the key it was listed with.
struct ListedProcess {
  platform::Pid pid = 0;
  std::string key;
};

using base::Guarded;

struct MenuBarRecords {
  Guarded<MenuBarZones> zones;
  Guarded<std::optional<FrontAppRecord>> front;  // none until the watcher records a window
  Guarded<std::vector<ListedProcess>> listed;
};

// The shell's one MenuBarRecords, made on first use.
std::shared_ptr<MenuBarRecords> menubar_records(shell::Shell& shell);

}  // namespace menubar
