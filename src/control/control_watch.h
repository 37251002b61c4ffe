// The control centre as an overlay of the watcher engine: its setting, the primary monitor, the
// pill's cover points and the placement every 2 s.
#pragma once

#include <optional>

#include "control/control_watch_rules.h"
#include "overlay/watcher.h"
#include "state/app_state.h"
#include "state/events.h"

namespace control {

inline constexpr overlay::Identity kControlIdentity{"control", state::event::kControlHover,
                                                    state::event::kControlVisible};

class ControlOverlay final : public overlay::Overlay {
 public:
  ControlOverlay(shell::Shell& shell, platform::Platform& platform);

  bool enabled() override;
  void reset() override;
  void periodic(std::uint64_t tick, const overlay::Input& input) override;
  // Also copies the zones the page reported, for this tick.
  std::optional<overlay::Screen> screen(const overlay::Input& input) override;
  overlay::Probe probe(const overlay::Screen& screen) override;
  overlay::Want decide(const overlay::Frame& frame) override;

 private:
  shell::Shell& shell_;
  state::AppStateRef app_;
  platform::Platform& platform_;
  std::shared_ptr<ControlZones> shared_;
  bool on_ = false;  // the setting, read again once it may have changed
  // This tick's copies.
  ControlOrigin origin_;
  Zones zones_;
  ControlWatch local_;
};

}  // namespace control
