// The one shared record of the process: library, settings, monitors, statuses and the
// application-data folder, behind one lock, held by the shell's state registry.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system.h"
#include "shell/shell.h"
#include "state/config.h"
#include "state/item.h"
#include "state/item_list.h"
#include "state/payloads.h"
#include "state/store_mark.h"

namespace state {

struct AppStateData {
  ItemList library;  // built-in scenes first, then the user's items
  Config config;
  std::vector<MonitorInfo> monitors;  // position == index
  std::vector<WallStatus> statuses;   // one per monitor, same order
  std::filesystem::path dir;          // the application-data folder
  platform::Files* files = nullptr;   // protects the secrets when the record is saved
  LibraryText library_text;                 // library.json's text as the last save made it
  std::optional<LibraryMark> library_mark;  // library.json as this record last wrote it
};

// The first library item whose id equals `id` exactly, or nullptr; it is marked as changed.
Item* find_item(AppStateData& data, std::string_view id);

// Thrown (as an unrecoverable error of the calling thread) when the lock is taken after a
// thread ended with an uncaught exception while holding it, or when no record is registered.
class StateUnusable : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class AppState {
 public:
  explicit AppState(AppStateData data) : data_(std::move(data)) {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // The record while the lock is held. Holds are short: copy, change and save, then release
  // before any event, window or other subsystem is touched.
  class Locked {
   public:
    AppStateData& operator*() { return owner_->data_; }
    AppStateData* operator->() { return &owner_->data_; }
    ~Locked();
    Locked(Locked&&) = delete;

   private:
    friend class AppState;
    explicit Locked(AppState* owner);
    AppState* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  Locked lock() { return Locked(this); }

  // Reads the record under the lock, as a hold that changes nothing: `fn(const AppStateData&)`.
  // Returns the count of holds the record was read at.
  template <class Fn>
  std::uint64_t read(Fn fn) {
    std::lock_guard lock(mu_);
    if (poisoned_) throw StateUnusable("the shared state's lock is poisoned: a thread failed while holding it");
    fn(static_cast<const AppStateData&>(data_));
    return holds_.load(std::memory_order_relaxed);
  }
  // How many holds of lock() ended: while it stays, the record is the same.
  std::uint64_t holds() const { return holds_.load(std::memory_order_acquire); }

  // Waits until `pred(record)` holds; false when `stop` came first. The test runs at the end of
  // every hold while the thread waits, and only a hold that makes it true wakes the thread.
  template <class Pred>
  bool wait_until(std::stop_token stop, Pred pred) {
    const Test test = [&pred](const AppStateData& d) { return static_cast<bool>(pred(d)); };
    std::unique_lock lock(mu_);
    waiting_.push_back(&test);
    struct Leave {
      std::vector<const Test*>& tests;
      const Test* mine;
      ~Leave() { std::erase(tests, mine); }
    } leave{waiting_, &test};
    return released_.wait(lock, stop, [&] {
      if (poisoned_) throw StateUnusable("the shared state's lock is poisoned: a thread failed while holding it");
      return test(data_);
    });
  }
  // Threads in wait_until; lets a test see a loop parked.
  int waiting() {
    std::lock_guard lock(mu_);
    return static_cast<int>(waiting_.size());
  }

 private:
  using Test = std::function<bool(const AppStateData&)>;

  std::mutex mu_;
  std::condition_variable_any released_;
  std::vector<const Test*> waiting_;  // the tests of the threads in wait_until
  bool poisoned_ = false;
  std::atomic<std::uint64_t> holds_{0};  // changed only under mu_
  AppStateData data_;
};

// Registers the record with the shell (once; a second registration is ignored), and with it the
// shell's own page texts in the UI language.
std::shared_ptr<AppState> register_app_state(shell::Shell& shell, AppStateData data);
// The registered record, or nullptr.
std::shared_ptr<AppState> find_app_state(shell::Shell& shell);
// The registered record; none registered is an unrecoverable error (StateUnusable).
AppState& app_state(shell::Shell& shell);

// The registered record, looked up on first use and then kept (it lives as long as the shell):
// for the loops that read a setting on every beat.
class AppStateRef {
 public:
  explicit AppStateRef(shell::Shell& shell) : shell_(shell) {}
  AppState::Locked lock() {
    if (!state_) state_ = &app_state(shell_);
    return state_->lock();
  }
  // Runs `fn(const AppStateData&)` on the record when a hold ended since the last call (always on
  // the first); whether it ran.
  template <class Fn>
  bool read_if_changed(Fn fn) {
    if (!state_) state_ = &app_state(shell_);
    if (read_at_ && *read_at_ == state_->holds()) return false;
    read_at_ = state_->read(fn);
    return true;
  }

 private:
  shell::Shell& shell_;
  AppState* state_ = nullptr;
  std::optional<std::uint64_t> read_at_;  // the hold count of the last read_if_changed
};

}  // namespace state
