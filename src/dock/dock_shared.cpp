#include "dock/dock_shared.h"

namespace dock {

std::shared_ptr<DockShared> dock_shared(shell::Shell& shell) {
  if (auto shared = shell.state<DockShared>()) return shared;
  shell.manage<DockShared>(std::make_shared<DockShared>());  // the first one made stays
  return shell.state<DockShared>();
}

}  // namespace dock
