/*
 * Guards the shared record with one lock and registers it with the shell. The end of a hold does
 * the bookkeeping: it marks the state as poisoned when an exception is unwinding through the hold,
 * counts the hold, and tests the conditions of the threads in wait_until, which are woken when one
 * is met or the state is poisoned.
 */
#include "state/app_state.h"

#include <algorithm>
#include <exception>

#include "state/lang.h"

namespace state {

AppState::Locked::Locked(AppState* owner)
    : owner_(owner), lock_(owner->mu_), exceptions_(std::uncaught_exceptions()) {
  if (owner_->poisoned_) {
    lock_.unlock();
    throw StateUnusable("the shared state's lock is poisoned: a thread failed while holding it");
  }
}

AppState::Locked::~Locked() {
  // Comparing with the count taken at construction, not with zero, lets a destructor take the lock
  // during an unrelated unwinding without poisoning the state.
  if (std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
  owner_->holds_.fetch_add(1, std::memory_order_release);
  bool wake = owner_->poisoned_;
  // Runs before the unlock, because the tests read the record and waiting_ changes only under the
  // lock.
  for (const auto* test : owner_->waiting_) wake = wake || (*test)(owner_->data_);
  lock_.unlock();
  if (wake) owner_->released_.notify_all();
}

Item* find_item(AppStateData& data, std::string_view id) {
  const auto& items = data.library.items();
  auto it = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.id == id; });
  // The search uses the const list, so only the item found goes through the mutable index.
  return it == items.end() ? nullptr : &data.library[static_cast<std::size_t>(it - items.begin())];
}

std::shared_ptr<AppState> register_app_state(shell::Shell& shell, AppStateData data) {
  if (auto existing = shell.state<AppState>()) return existing;
  shell.manage<shell::ShellTexts>(std::make_shared<shell::ShellTexts>(shell::ShellTexts{
      .window_not_created = [](std::string_view label) { return pick_text(kWindowNotCreated, {{"label", label}}); },
      .not_own_window = [](std::string_view label) { return pick_text(kNotOwnWindow, {{"label", label}}); },
  }));
  shell.manage<AppState>(std::make_shared<AppState>(std::move(data)));
  return shell.state<AppState>();
}

std::shared_ptr<AppState> find_app_state(shell::Shell& shell) { return shell.state<AppState>(); }

AppState& app_state(shell::Shell& shell) {
  auto found = shell.state<AppState>();
  if (!found) throw StateUnusable("no shared state is registered with the shell");
  // The registry keeps the record for the life of the process.
  return *found;
}

}  // namespace state
