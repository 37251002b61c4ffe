// The command dispatcher: the single handler of every page command.
#pragma once

#include <unordered_map>

#include "app/commands/table.h"

namespace app::commands {

class Dispatcher {
 public:
  explicit Dispatcher(const std::vector<Row>& table);

  // True when `call.command` names a command; the reply is then given, at once for loop
  // commands or later from the task. False for an unknown name, with the reply untouched.
  bool dispatch(Context base, shell::Invocation& call, shell::Reply& reply) const;

 private:
  std::unordered_map<std::string_view, const Row*> index_;
  mutable WaitLanes waits_;
};

}  // namespace app::commands
