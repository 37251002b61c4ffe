/*
 * Gets or makes the shell's single DockShared, and keeps unpinned running applications in a steady
 * order between state builds.
 */
#include "dock/dock_shared.h"

#include <algorithm>

namespace dock {

std::shared_ptr<DockShared> dock_shared(shell::Shell& shell) {
  if (auto shared = shell.state<DockShared>()) return shared;
  shell.manage<DockShared>(std::make_shared<DockShared>());  // the first one made stays
  // Looked up again so that a caller whose own object was not kept still gets the shared one.
  return shell.state<DockShared>();
}

std::vector<std::string> DockShared::update_run_order(const std::vector<std::string>& running,
                                                     const std::vector<std::string>& used) {
  auto has = [](const std::vector<std::string>& list, const std::string& k) {
    return std::find(list.begin(), list.end(), k) != list.end();
  };
  std::lock_guard lock(mu_);
  // With a, b listed and c, b running, a goes and c joins last: b, c.
  std::erase_if(run_order_, [&](const std::string& k) { return !has(running, k) || has(used, k); });
  for (const auto& k : running)
    if (!has(used, k) && !has(run_order_, k)) run_order_.push_back(k);
  return run_order_;
}

}  // namespace dock
