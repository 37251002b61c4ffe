/*
 * Guards the hot key's label with a lock and finds or makes the one SpotState that the shell
 * keeps.
 */
#include "spot/spot_state.h"

namespace spot {

void SpotState::set_hotkey_label(std::string label) {
  std::lock_guard lock(label_mu_);
  hotkey_label_ = std::move(label);
}

std::string SpotState::hotkey_label() {
  std::lock_guard lock(label_mu_);
  return hotkey_label_;
}

std::shared_ptr<SpotState> register_spot_state(shell::Shell& shell, base::Clock& clock) {
  if (auto existing = shell.state<SpotState>()) return existing;
  shell.manage<SpotState>(std::make_shared<SpotState>(clock));  // the first one made stays
  // Asks the shell again instead of returning the object just made, so a caller that came second
  // still gets the record that was kept.
  return shell.state<SpotState>();
}

std::shared_ptr<SpotState> spot_state(shell::Shell& shell) {
  if (auto existing = shell.state<SpotState>()) return existing;
  return register_spot_state(shell, base::real_clock());
}

}  // namespace spot
