// The native dialogs waiting for the user, each with the answer it is owed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/shell.h"

namespace shell {

struct PendingDialog {
  std::uint64_t id = 0;
  enum class Kind { kMessage, kConfirm, kOpen } kind = Kind::kMessage;
  std::string title;
  std::string text;
  MessageKind level = MessageKind::kInfo;
  OpenDialog open;
  // Whose it is: the window and the page connection that asked (empty and 0 for the core's own).
  std::string owner;
  std::uint64_t connection = 0;
};

class DialogQueue {
 public:
  using Answer = std::function<void(const Json&)>;

  // Queues a dialog and returns its id. Once closed, answers it as cancelled at once, on the
  // calling thread, and returns 0.
  std::uint64_t add(PendingDialog dialog, Answer on_answer);
  // Takes an open dialog's answer out of the queue.
  base::Result<Answer> take(std::uint64_t id);
  std::vector<PendingDialog> pending() const;
  // Answers the open dialogs that `which` picks as cancelled; true when there was one.
  bool cancel(const std::function<bool(const PendingDialog&)>& which);
  // Refuses new dialogs and answers every open one as cancelled; true when one was open.
  bool close();

 private:
  struct Entry {
    PendingDialog dialog;
    Answer on_answer;
  };
  mutable std::mutex mu_;
  std::map<std::uint64_t, Entry> open_;
  std::uint64_t next_ = 1;
  bool closed_ = false;
};

}  // namespace shell
