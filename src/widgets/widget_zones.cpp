/*
 * Reads the zones a page reports, keeps the latest list in the shell and answers which widget lies
 * under a point. A report passes through zones_from_json and then widgets_hit, which swaps the
 * shared list whole. Readers and the writer take the same mutex, so a lookup sees either the old
 * list or the new one.
 */
#include "widgets/widget_zones.h"

#include <array>

namespace widgets {
namespace {

// The order is shared by the array form and by the indexes below: 0 is the kind, 1 to 4 are the
// numbers.
constexpr std::array<const char*, 5> kFields = {"kind", "x", "y", "w", "h"};

base::Result<Zone> zone_from_json(const Json& v) {
  // Points into v instead of copying, for both input forms, so one set of type checks serves them.
  std::array<const Json*, 5> values{};
  if (v.is_object()) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      const auto it = v.find(kFields[i]);
      if (it == v.end()) return base::err(std::string("missing field `") + kFields[i] + "`");
      values[i] = &*it;
    }
  } else if (v.is_array()) {
    if (v.size() != kFields.size())
      return base::err("invalid length " + std::to_string(v.size()) + ", expected 5 values");
    for (std::size_t i = 0; i < kFields.size(); ++i) values[i] = &v[i];
  } else {
    return base::err("expected an object or an array of 5 values");
  }
  if (!values[0]->is_string()) return base::err("`kind` must be a string");
  Zone z;
  z.kind = values[0]->get<std::string>();
  // One entry shorter than kFields: values[1], which is x, goes to numbers[0].
  double* numbers[] = {&z.x, &z.y, &z.w, &z.h};
  for (std::size_t i = 1; i < kFields.size(); ++i) {
    if (!values[i]->is_number()) return base::err(std::string("`") + kFields[i] + "` must be a number");
    *numbers[i - 1] = values[i]->get<double>();
  }
  return z;
}

}  // namespace

base::Result<std::vector<Zone>> zones_from_json(const Json& items) {
  if (!items.is_array()) return base::err("expected a list of zones");
  std::vector<Zone> out;
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto z = zone_from_json(items[i]);
    // One bad element refuses the whole list; its index counts from 0.
    if (!z) return base::err("zone " + std::to_string(i) + ": " + z.error());
    out.push_back(std::move(*z));
  }
  return out;
}

std::optional<std::string> zone_at(const std::vector<Zone>& zones, double x, double y) {
  // With x = 10 and w = 100, both 10 and 110 hit. A negative width or height holds no point.
  for (const auto& z : zones)
    if (z.x <= x && x <= z.x + z.w && z.y <= y && y <= z.y + z.h) return z.kind;
  return std::nullopt;
}

void WidgetZones::replace(std::vector<Zone> zones) {
  std::lock_guard l(mu_);
  zones_ = std::move(zones);
}

std::optional<std::string> WidgetZones::hit(double x, double y) const {
  std::lock_guard l(mu_);
  return zone_at(zones_, x, y);
}

std::vector<Zone> WidgetZones::zones() const {
  std::lock_guard l(mu_);
  return zones_;
}

std::shared_ptr<WidgetZones> widget_zones(shell::Shell& shell) {
  if (auto z = shell.state<WidgetZones>()) return z;
  shell.manage(std::make_shared<WidgetZones>());  // the first one made stays
  // Read back from the shell, so callers that both found no list end up sharing one.
  return shell.state<WidgetZones>();
}

void widgets_hit(shell::Shell& shell, std::vector<Zone> zones) { widget_zones(shell)->replace(std::move(zones)); }

}  // namespace widgets
