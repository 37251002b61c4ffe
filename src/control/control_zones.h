// ControlZones: where the control centre's page reports its solid parts, one record for the
// process behind its own lock (written by control_hit, read by the watcher), and the geometry
// of the window: its origin on the primary monitor and the zone test.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/guarded.h"
#include "base/json_args.h"
#include "shell/shell.h"

namespace control {

using base::HitRect;

// The window's inner size in logical pixels.
inline constexpr double kWindowW = 380;
inline constexpr double kWindowH = 640;

struct Zones {
  HitRect pill;                 // all 0 until the page reports
  std::optional<HitRect> panel;  // only while the panel is open
};

// A type of its own, as the shell keeps one record per type.
struct ControlZones : base::Guarded<Zones> {};

// The shell's one ControlZones, made on first use.
std::shared_ptr<ControlZones> control_zones(shell::Shell& shell);

// The primary monitor's full bounds in physical pixels with its scale.
struct Monitor {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  double scale = 1.0;
};

// The window's top-left corner in physical pixels, and the monitor's scale.
struct ControlOrigin {
  std::int32_t x = 0, y = 0;
  double scale = 1.0;
  friend bool operator==(const ControlOrigin&, const ControlOrigin&) = default;
};

// The window's right edge on the monitor's right edge, its top on the monitor's top.
ControlOrigin control_origin(const Monitor& monitor);

// Whether the cursor (physical pixels) lies in the rectangle (CSS pixels of the window at
// `origin`) widened by `margin`, the top edge by twice the margin. Never for a width not above 0.
bool control_zone_contains(const HitRect& rect, std::int32_t cx, std::int32_t cy, const ControlOrigin& origin,
                           double margin);

}  // namespace control
