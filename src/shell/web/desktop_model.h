// What the desktop view draws and drives: the simulated screen, seen by the web shell only
// through this interface.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/types.h"

namespace shell::web {

// Files dragged over a top-level window: "enter", "over", "drop" or "leave".
struct FileDrag {
  std::string phase;
  platform::Hwnd hwnd = 0;
  std::vector<std::string> paths;
  platform::Point screen{};  // physical screen pixels
};

class DesktopModel {
 public:
  virtual ~DesktopModel() = default;
  // Monitors, cursor, foreground and every window in paint order, bottom first.
  virtual base::Json snapshot() = 0;
  // One control operation (cursor, activate, move, maximize, ...).
  virtual base::Result<base::Json> control(std::string_view op, const base::Json& args) = 0;
  // Called after any change of what snapshot() shows; from any thread.
  virtual std::uint64_t subscribe(std::function<void()> on_change) = 0;
  virtual void unsubscribe(std::uint64_t id) = 0;
  // Close requests (WM_CLOSE) posted to the shell's own windows since the last call.
  virtual std::vector<platform::Hwnd> take_close_requests() = 0;
  // File drags over windows since the last call, in order.
  virtual std::vector<FileDrag> take_file_drags() = 0;
};

}  // namespace shell::web
