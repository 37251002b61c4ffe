#include "menubar/records.h"

namespace menubar {

std::shared_ptr<MenuBarRecords> menubar_records(shell::Shell& shell) {
  if (auto records = shell.state<MenuBarRecords>()) return records;
  shell.manage<MenuBarRecords>(std::make_shared<MenuBarRecords>());  // the first one made stays
  return shell.state<MenuBarRecords>();
}

}  // namespace menubar
