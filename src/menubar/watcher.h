// The menu bar as an overlay of the watcher engine: its setting, the primary monitor, the page's
// zones and cover points, the periodic placement and front-application tracking.
#pragma once

#include <memory>

#include "overlay/watcher.h"
#include "state/events.h"

namespace menubar {

inline constexpr overlay::Identity kMenuBarIdentity{"menubar", state::event::kMenubarHover,
                                                    state::event::kMenubarVisible};
// The cover tests on ticks 4, 14, 24, ...; the visible flag told again every 2 s, on ticks 9, 49, ...
inline constexpr overlay::Schedule kMenuBarSchedule{4, 40, 9};

// The menu bar's part of the engine's ticks. With a primary monitor it places the window every
// 2 s (ticks 1, 41, ...) and follows the front application every 0.3 s (ticks 6, 12, ...).
std::unique_ptr<overlay::Overlay> menubar_overlay(shell::Shell& shell, platform::Platform& platform);

}  // namespace menubar
