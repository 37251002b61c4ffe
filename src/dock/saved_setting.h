// A settings change made under the shared-state lock, saved, and announced to every window.
#pragma once

#include <utility>

#include "shell/shell.h"
#include "state/app_state.h"
#include "state/events.h"
#include "state/store.h"

namespace dock {

// `change` edits the settings record while the lock is held; returns the settings afterwards.
template <class F>
state::Config save_setting(shell::Shell& shell, F&& change) {
  state::Config copy;
  {
    auto s = state::app_state(shell).lock();
    std::forward<F>(change)(s->config);
    state::save_state(*s);
    copy = state::clone_config(s->config);
  }
  state::emit_config(shell, copy);
  return copy;
}

}  // namespace dock
