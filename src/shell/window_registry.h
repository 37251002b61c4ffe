// The shell's windows by label. A label is claimed before its window is made, so two makers of
// one label cannot both make it.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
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
  bool contains(std::string_view label) const;
  std::vector<std::string> labels() const;
  std::vector<WindowInfo> all() const;
  std::optional<std::string> label_of(platform::Hwnd hwnd) const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, WindowInfo, std::less<>> windows_;
  std::set<std::string, std::less<>> reserved_;
};

}  // namespace shell
