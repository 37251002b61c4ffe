// DockShared: the dock's one record for the whole process, behind its own lock. The placement
// and the page's solid rectangle live here for the watcher; the window lists of the last state
// build for the dock's click and menu commands; and the caches of the state build. The lock is
// held only to copy or replace a field, never across window, shell or file work, and never
// together with the AppState lock.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "shell/shell.h"

namespace dock {

// The page's solid rectangle in logical pixels, relative to the window's top-left corner.
struct HitRect {
  double x = 0, y = 0, w = 0, h = 0;
};

// Where the last completed placement put the window, in physical pixels.
struct Placement {
  static constexpr std::int32_t kInvalid = INT32_MIN;
  std::int32_t x = 0, y = 0;      // top-left corner; x is kInvalid once invalidated
  std::int32_t width = 0, height = 0;  // the band's size, so a resized monitor is applied too
  double scale = 0;
  std::string position;  // the dockPosition value it was made for

  bool valid() const { return x != kInvalid; }
  friend bool operator==(const Placement&, const Placement&) = default;
};

// What the watcher reads on every tick, copied at once.
struct DockGeometry {
  Placement placed;
  HitRect hit;
};

class DockShared {
 public:
  DockGeometry geometry() {
    std::lock_guard lock(mu_);
    return {placed_, hit_};
  }
  Placement placement() {
    std::lock_guard lock(mu_);
    return placed_;
  }
  void store_placement(Placement p) {
    std::lock_guard lock(mu_);
    placed_ = std::move(p);
  }
  // The next placement cannot be skipped, and the watcher ignores the stale geometry until then.
  // Each call is counted: the taskbar's state changed with it.
  void invalidate_placement() {
    std::lock_guard lock(mu_);
    placed_ = Placement{Placement::kInvalid, 0, 0, 0, 1.0, placed_.position};
    ++invalidations_;
  }
  std::uint64_t invalidations() {
    std::lock_guard lock(mu_);
    return invalidations_;
  }
  void set_hit_rect(HitRect r) {
    std::lock_guard lock(mu_);
    hit_ = r;
  }

  // The window handles of each item of the last state build, by item key.
  using ItemWindows = std::map<std::string, std::vector<platform::Hwnd>>;
  ItemWindows item_windows() {
    std::lock_guard lock(mu_);
    return item_windows_;
  }
  std::optional<std::vector<platform::Hwnd>> windows_of(const std::string& key) {
    std::lock_guard lock(mu_);
    auto it = item_windows_.find(key);
    if (it == item_windows_.end()) return std::nullopt;
    return it->second;
  }
  void set_item_windows(ItemWindows w) {
    std::lock_guard lock(mu_);
    item_windows_ = std::move(w);
  }

  // The unpinned running applications' order: entries no longer in `running` or now in `used`
  // go, then each key of `running` (in its order) not used and not listed yet joins at the end.
  std::vector<std::string> update_run_order(const std::vector<std::string>& running,
                                            const std::vector<std::string>& used);

  // Display names and pins' match keys; both are kept for the whole process.
  std::optional<std::string> cached_name(const std::string& key) { return find_in(names_, key); }
  void cache_name(const std::string& key, std::string name) { store_in(names_, key, std::move(name)); }
  std::optional<std::string> cached_match(const std::string& pin) { return find_in(matches_, pin); }
  void cache_match(const std::string& pin, std::string key) { store_in(matches_, pin, std::move(key)); }

 private:
  using Cache = std::map<std::string, std::string>;
  std::optional<std::string> find_in(const Cache& cache, const std::string& key) {
    std::lock_guard lock(mu_);
    auto it = cache.find(key);
    if (it == cache.end()) return std::nullopt;
    return it->second;
  }
  void store_in(Cache& cache, const std::string& key, std::string value) {
    std::lock_guard lock(mu_);
    cache[key] = std::move(value);
  }

  std::mutex mu_;
  std::uint64_t invalidations_ = 0;
  Placement placed_;
  HitRect hit_;
  std::vector<std::string> run_order_;
  ItemWindows item_windows_;
  Cache names_;
  Cache matches_;
};

// The shell's one DockShared, made on first use.
std::shared_ptr<DockShared> dock_shared(shell::Shell& shell);

}  // namespace dock
