/*
 * Keeps unanswered dialogs in a map under one lock and gives each callback to whoever removes its
 * entry, so take and cancel can't both answer the same dialog. Cancelled callbacks run after the
 * lock is released, which lets them call the queue again.
 */
#include "shell/dialog_queue.h"

namespace shell {
namespace {

// What a dialog nobody answered says: false for a confirm, no paths for an open dialog.
const Json kCancelled = nullptr;

}  // namespace

std::uint64_t DialogQueue::add(PendingDialog dialog, Answer on_answer) {
  {
    std::lock_guard lock(mu_);
    if (!closed_) {
      const std::uint64_t id = next_++;
      dialog.id = id;
      open_[id] = Entry{std::move(dialog), std::move(on_answer)};
      return id;
    }
  }
  if (on_answer) on_answer(kCancelled);
  return 0;
}

base::Result<DialogQueue::Answer> DialogQueue::take(std::uint64_t id) {
  std::lock_guard lock(mu_);
  auto it = open_.find(id);
  if (it == open_.end()) return base::err("no open dialog " + std::to_string(id));
  Answer answer = std::move(it->second.on_answer);
  open_.erase(it);
  return answer;
}

std::vector<PendingDialog> DialogQueue::pending() const {
  std::lock_guard lock(mu_);
  std::vector<PendingDialog> out;
  for (const auto& [_, e] : open_) out.push_back(e.dialog);
  return out;
}

bool DialogQueue::cancel(const std::function<bool(const PendingDialog&)>& which) {
  std::vector<Answer> left;
  {
    std::lock_guard lock(mu_);
    for (auto it = open_.begin(); it != open_.end();) {
      // The test runs with mu_ held, so it must not call back into the queue.
      if (!which(it->second.dialog)) {
        ++it;
        continue;
      }
      left.push_back(std::move(it->second.on_answer));
      it = open_.erase(it);
    }
  }
  for (auto& answer : left)
    if (answer) answer(kCancelled);
  return !left.empty();
}

bool DialogQueue::close() {
  {
    std::lock_guard lock(mu_);
    // Set before the sweep: an add that comes between the two locks is answered as cancelled
    // instead of being left open.
    closed_ = true;
  }
  return cancel([](const PendingDialog&) { return true; });
}

}  // namespace shell
