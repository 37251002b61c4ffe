/*
 * Holds the tray model, its icon revision and the click handler under one mutex and hands out
 * copies, so callers use them without the lock.
 */
#include "shell/tray_state.h"

namespace shell {

void TrayState::set(TrayModel model) {
  std::lock_guard lock(mu_);
  // Refers into model_, so the comparison must come before the move below.
  const auto& old = model_.icon;
  if (old.width != model.icon.width || old.height != model.icon.height || old.rgba != model.icon.rgba)
    ++icon_revision_;
  model_ = std::move(model);
}

TrayModel TrayState::model() const {
  std::lock_guard lock(mu_);
  return model_;
}

std::uint64_t TrayState::icon_revision() const {
  std::lock_guard lock(mu_);
  return icon_revision_;
}

void TrayState::set_handler(TrayHandler handler) {
  std::lock_guard lock(mu_);
  handler_ = std::move(handler);
}

TrayHandler TrayState::handler() const {
  std::lock_guard lock(mu_);
  return handler_;
}

}  // namespace shell
