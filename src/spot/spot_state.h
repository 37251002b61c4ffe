// The launcher's own record: the instant of its last show and the label of its hot key, each
// behind a lock of its own that is held only to read or write the field.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/clock.h"
#include "shell/shell.h"
#include "spot/shown_stamp.h"

namespace spot {

class SpotState {
 public:
  explicit SpotState(base::Clock& clock) : clock_(clock), shown_(clock) {}
  SpotState(const SpotState&) = delete;
  SpotState& operator=(const SpotState&) = delete;

  base::Clock& clock() { return clock_; }

  // The instant of the launcher's last show.
  ShownStamp& shown() { return shown_; }

  void set_hotkey_label(std::string label);
  std::string hotkey_label();

 private:
  base::Clock& clock_;
  ShownStamp shown_;
  std::mutex label_mu_;
  std::string hotkey_label_;
};

// Registers the record once, at set-up, before the hot-key thread starts; a second registration
// returns the first.
std::shared_ptr<SpotState> register_spot_state(shell::Shell& shell, base::Clock& clock);
// The registered record; one on the machine's clock when set-up registered none.
std::shared_ptr<SpotState> spot_state(shell::Shell& shell);

}  // namespace spot
