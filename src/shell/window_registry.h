// The shell's windows by label. A label is claimed before its window is made, so two makers of
// one label cannot both make it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/shell.h"

namespace shell {

struct WindowInfo {
  std::string label;
  platform::Hwnd hwnd = 0;
  std::string page;
  WindowOptions options;
};

class WindowRegistry {
 public:
  // Claims a label; fails when a live window or another maker has it.
  base::Status reserve(const std::string& label);
  // Ends a claim: stores the window that was made, or frees the label when none was.
  void settle(const std::string& label, std::optional<WindowInfo> made);
  std::optional<WindowInfo> remove(std::string_view label);

  std::optional<WindowInfo> find(std::string_view label) const;
  // Its handle alone, without a copy of the rest (the watchers ask for it on every beat).
  std::optional<platform::Hwnd> hwnd(std::string_view label) const;
  bool contains(std::string_view label) const;
  std::vector<std::string> labels() const;
  std::vector<WindowInfo> all() const;
  std::optional<std::string> label_of(platform::Hwnd hwnd) const;
  // Waits until a window with one of `labels` is stored; false when `stop` came first.
  bool wait_for_any(std::span<const std::string_view> labels, std::stop_token stop);
  // Threads in wait_for_any.
  int waiting() const;
  // Moves each time a window is stored or removed, after the change.
  std::uint64_t changes() const { return changes_.load(); }

 private:
  bool contains_any(std::span<const std::string_view> labels) const;  // under mu_

  mutable std::mutex mu_;
  std::condition_variable_any stored_;
  int waiting_ = 0;  // under mu_
  std::atomic<std::uint64_t> changes_{0};
  std::map<std::string, WindowInfo, std::less<>> windows_;
  std::set<std::string, std::less<>> reserved_;
};

}  // namespace shell
