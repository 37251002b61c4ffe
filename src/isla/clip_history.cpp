#include "isla/clip_history.h"

#include "shell/shell.h"

namespace isla {

std::shared_ptr<ClipHistory> clip_history(shell::Shell& shell) {
  if (auto h = shell.state<ClipHistory>()) return h;
  // The first one registered stays, should two threads get here at once.
  shell.manage<ClipHistory>(std::make_shared<ClipHistory>());
  return shell.state<ClipHistory>();
}

void clear_clip_history(shell::Shell& shell) { clip_history(shell)->clear(); }

}  // namespace isla
