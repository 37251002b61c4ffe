// The state every area of the sim shares: one mutex around the whole model, and the change
// and message callbacks, which are always called with that mutex released.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/fail_points.h"
#include "platform/sim/journal.h"
#include "platform/sim/registry_model.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_foreground.h"
#include "platform/sim/window_model.h"

namespace sim {

// Change subscribers; safe to call from any thread, and a callback may unsubscribe itself or
// call back into the sim.
class Notifier {
 public:
  std::uint64_t subscribe(std::function<void()> fn);
  void unsubscribe(std::uint64_t id);
  void notify();
  std::uint64_t version() const { return version_.load(); }

 private:
  std::mutex mu_;
  std::map<std::uint64_t, std::function<void()>> subs_;
  std::uint64_t next_ = 1;
  std::atomic<std::uint64_t> version_{0};
};

using MessageHandler = std::function<void(platform::Hwnd, std::uint32_t, std::uintptr_t, std::intptr_t)>;

struct HotKey {
  int id = 0;
  std::uint32_t modifiers = 0;  // without MOD_NOREPEAT
  int vk = 0;
  bool no_repeat = false;  // registered with MOD_NOREPEAT: a held chord fires once
};

struct Core {
  Core(std::filesystem::path root_, Scenario scenario_, platform::Pid own_pid_, std::string own_exe_);

  const std::filesystem::path root;
  const platform::Pid own_pid;
  const std::string own_exe;

  std::mutex mu;  // guards everything below
  Scenario scenario;
  WindowModel model;
  RegistryModel registry;
  Journal journal;
  FailPoints fail;
  platform::Point cursor{};
  std::set<int> keys_down;
  std::vector<HotKey> hot_keys;
  std::vector<HotKey> held_hot_keys;  // chords other programs have registered
  std::deque<int> hot_key_queue;
  std::condition_variable_any hot_key_cv;
  std::filesystem::path wallpaper;
  std::vector<std::string> command_line;
  AppBehaviour apps;  // how other applications answer us (sim_foreground.h)

  Notifier notifier;

  void set_message_handler(MessageHandler h);
  // Delivers a message to one of our own windows; call without holding `mu`.
  void deliver(platform::Hwnd h, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);

  // Takes a failure point; records it. Call with `mu` held.
  bool fail_now(std::string_view op);

 private:
  std::mutex handler_mu_;
  MessageHandler handler_;
};

}  // namespace sim
