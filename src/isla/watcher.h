// The island as an overlay of the watcher engine: its setting, its monitor, its cover points and
// its rules over IslaState.
#pragma once

#include "isla/isla_state.h"
#include "isla/watch_rules.h"
#include "overlay/watcher.h"
#include "state/app_state.h"
#include "state/events.h"

namespace isla {

class IslaOverlay final : public overlay::Overlay {
 public:
  IslaOverlay(shell::Shell& shell, platform::Platform& platform, IslaState& state);

  bool enabled() override;
  bool take_reset() override;
  void reset() override;
  void periodic(std::uint64_t tick, const overlay::Input& input) override;
  std::optional<overlay::Screen> screen(const overlay::Input& input) override;
  overlay::Probe probe(const overlay::Screen& screen) override;
  // Decides under the IslaState lock and releases it before the engine acts on the result.
  overlay::Want decide(const overlay::Frame& frame) override;

 private:
  shell::Shell& shell_;
  platform::Platform& platform_;
  IslaState& state_;
  state::AppStateRef app_;
  // The settings as last read, once they may have changed; the top offset the rules use is taken
  // from them on every probe tick.
  bool on_ = false;
  bool fs_hide_ = false;
  double set_offset_ = 0;
  double offset_;
  IslaWatch local_;
};

inline constexpr overlay::Identity kIslaIdentity{"isla", state::event::kIslaHover, state::event::kIslaVisible};

}  // namespace isla
