// The tray icon and menu as the shell holds them, and who hears their clicks.
#pragma once

#include <cstdint>
#include <mutex>

#include "shell/shell.h"

namespace shell {

class TrayState {
 public:
  void set(TrayModel model);
  TrayModel model() const;
  // Grows each time the icon changes.
  std::uint64_t icon_revision() const;
  void set_handler(TrayHandler handler);
  TrayHandler handler() const;

 private:
  mutable std::mutex mu_;
  TrayModel model_;
  std::uint64_t icon_revision_ = 0;
  TrayHandler handler_;
};

}  // namespace shell
