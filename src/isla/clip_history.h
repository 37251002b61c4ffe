// The clipboard history of the Mac view: texts copied, behind their own small lock, empty when
// the process starts. Nothing on Windows adds to it; it is only read and emptied.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace shell {
class Shell;
}

namespace isla {

class ClipHistory {
 public:
  std::vector<std::string> list() {
    std::lock_guard lock(mu_);
    return texts_;
  }
  void clear() {
    std::lock_guard lock(mu_);
    texts_.clear();
  }

 private:
  std::mutex mu_;
  std::vector<std::string> texts_;
};

// The history the shell keeps for the process, made on first use.
std::shared_ptr<ClipHistory> clip_history(shell::Shell& shell);
// Empties it: mac_clip_clear, and the setting clipHistory turned off.
void clear_clip_history(shell::Shell& shell);

}  // namespace isla
