/*
 * Keeps the live windows by label, together with the labels claimed for windows still being made.
 * A maker calls reserve, creates the window, then calls settle with the result, or with nothing to
 * free the label. One mutex guards both sets, and queries return copies, so a result stays valid
 * after the window is removed.
 */
#include "shell/window_registry.h"

namespace shell {

base::Status WindowRegistry::reserve(const std::string& label) {
  std::lock_guard lock(mu_);
  // The insert both tests and claims, so of two makers racing for a label just one succeeds. A
  // live window's label is never added to reserved_.
  if (windows_.count(label) || !reserved_.insert(label).second)
    return base::err("a window labelled " + label + " already exists");
  return {};
}

void WindowRegistry::settle(const std::string& label, std::optional<WindowInfo> made) {
  {
    std::lock_guard lock(mu_);
    reserved_.erase(label);
    // A failed making changes no window, so it neither moves the counter nor wakes the waiters.
    if (!made) return;
    windows_[label] = std::move(*made);
    ++changes_;
  }
  // Notified after the lock is released, so a woken thread need not wait for this one.
  stored_.notify_all();
}

std::optional<WindowInfo> WindowRegistry::remove(std::string_view label) {
  std::lock_guard lock(mu_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  WindowInfo gone = std::move(it->second);
  windows_.erase(it);
  ++changes_;
  return gone;
}

std::optional<WindowInfo> WindowRegistry::find(std::string_view label) const {
  std::lock_guard lock(mu_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::optional<platform::Hwnd> WindowRegistry::hwnd(std::string_view label) const {
  std::lock_guard lock(mu_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second.hwnd;
}

bool WindowRegistry::contains(std::string_view label) const {
  std::lock_guard lock(mu_);
  return windows_.find(label) != windows_.end();
}

std::vector<std::string> WindowRegistry::labels() const {
  std::lock_guard lock(mu_);
  std::vector<std::string> out;
  for (const auto& [label, _] : windows_) out.push_back(label);
  return out;
}

std::vector<WindowInfo> WindowRegistry::all() const {
  std::lock_guard lock(mu_);
  std::vector<WindowInfo> out;
  for (const auto& [_, w] : windows_) out.push_back(w);
  return out;
}

std::optional<std::string> WindowRegistry::label_of(platform::Hwnd hwnd) const {
  std::lock_guard lock(mu_);
  for (const auto& [label, w] : windows_)
    if (w.hwnd == hwnd) return label;
  return std::nullopt;
}

bool WindowRegistry::contains_any(std::span<const std::string_view> labels) const {
  for (auto label : labels)
    if (windows_.find(label) != windows_.end()) return true;
  return false;
}

bool WindowRegistry::wait_for_any(std::span<const std::string_view> labels, std::stop_token stop) {
  std::unique_lock lock(mu_);
  ++waiting_;
  // Returns the predicate's last result, so a window that is already stored gives true even when
  // stop was requested.
  const bool made = stored_.wait(lock, stop, [&] { return contains_any(labels); });
  --waiting_;
  return made;
}

int WindowRegistry::waiting() const {
  std::lock_guard lock(mu_);
  return waiting_;
}

}  // namespace shell
