// The form every overlay window is made in: transparent, undecorated, on top, out of the
// taskbar, without shadow, not resizable, shown without focus, parked off-screen until placed.
#pragma once

#include <string>

#include "shell/shell.h"

namespace shell {

inline WindowOptions parked_overlay(std::string label, std::string page, std::string title, double width,
                                    double height) {
  return WindowOptions{.label = std::move(label),
                       .page = std::move(page),
                       .title = std::move(title),
                       .width = width,
                       .height = height,
                       .x = -32000,
                       .y = -32000,
                       .transparent = true,
                       .decorations = false,
                       .always_on_top = true,
                       .skip_taskbar = true,
                       .shadow = false,
                       .resizable = false,
                       .visible = true,
                       .focused = false};
}

}  // namespace shell
