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
  void invalidate_placement() {
    std::lock_guard lock(mu_);
    placed_ = Placement{Placement::kInvalid, 0, 0, 0, 1.0, placed_.position};
  }
  void set_hit_rect(HitRect r) {
    std::lock_guard lock(mu_);
    hit_ = r;
  }

 private:
  std::mutex mu_;
  Placement placed_;
  HitRect hit_;
};

// The shell's one DockShared, made on first use.
std::shared_ptr<DockShared> dock_shared(shell::Shell& shell);

}  // namespace dock
