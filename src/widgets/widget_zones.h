// The desktop widgets' zones as the wallpaper page of the primary monitor reports them: each
// widget's kind and rectangle, in logical pixels from the monitor's top-left corner.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/shell.h"

namespace widgets {

using base::Json;

struct Zone {
  std::string kind;
  double x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Zone&, const Zone&) = default;
};

// A list of zones, each an object with the members kind, x, y, w and h (others ignored) or an
// array of exactly those five values in that order. The error names the first bad element.
base::Result<std::vector<Zone>> zones_from_json(const Json& items);

// The kind of the first zone that holds the point, edges included; a coordinate that is not a
// number holds nothing.
std::optional<std::string> zone_at(const std::vector<Zone>& zones, double x, double y);

// The process-wide list, replaced whole by each report.
class WidgetZones {
 public:
  void replace(std::vector<Zone> zones);
  std::optional<std::string> hit(double x, double y) const;
  std::vector<Zone> zones() const;

 private:
  mutable std::mutex mu_;
  std::vector<Zone> zones_;
};

// The list registered with the shell, made on first use.
std::shared_ptr<WidgetZones> widget_zones(shell::Shell& shell);

// widgets_hit: the page's zones replace the list.
void widgets_hit(shell::Shell& shell, std::vector<Zone> zones);

}  // namespace widgets
