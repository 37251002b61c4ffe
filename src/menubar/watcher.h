// The menu bar as an overlay of the watcher engine: its setting, the primary monitor, the page's
// zones and cover points, the periodic placement and front-application tracking, and the body of
// its watcher thread (menubar_watch_thread, in menubar.h).
#pragma once

#include <stop_token>

#include "base/clock.h"
#include "menubar/watch_rules.h"
#include "overlay/watcher.h"
#include "state/events.h"

namespace menubar {

inline constexpr overlay::Identity kMenuBarIdentity{"menubar", state::event::kMenubarHover,
                                                    state::event::kMenubarVisible};
// The cover tests on ticks 4, 14, 24, ...; the visible flag told again every 2 s, on ticks 9, 49, ...
inline constexpr overlay::Schedule kMenuBarSchedule{4, 40, 9};

class MenuBarOverlay final : public overlay::Overlay {
 public:
  MenuBarOverlay(shell::Shell& shell, platform::Platform& platform);

  bool enabled() override;
  void reset() override;
  // Reads the primary monitor; with one, places the window every 2 s and follows the front
  // application every 0.3 s.
  void periodic(std::uint64_t tick) override;
  std::optional<overlay::Screen> screen() override;
  overlay::Probe probe(const overlay::Screen& screen) override;
  overlay::Want decide(const overlay::Frame& frame) override;

 private:
  shell::Shell& shell_;
  platform::Platform& platform_;
  std::optional<overlay::Screen> screen_;  // this tick's primary monitor
  MenuBarZones zones_;                     // this tick's copy
  MenuBarWatch local_;
};

}  // namespace menubar
