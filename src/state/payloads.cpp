#include "state/payloads.h"

#include <map>

#include "state/lang.h"

namespace state {
namespace {

Json opt(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

}  // namespace

Json monitor_json(const MonitorInfo& m) {
  return Json{{"index", m.index}, {"name", m.name}, {"x", m.x},         {"y", m.y},
              {"w", m.w},         {"h", m.h},       {"scale", m.scale}, {"primary", m.primary}};
}

std::string fallback_monitor_name(std::uint64_t index) {
  static constexpr TextTriple kScreen{"Display {n}", "Pantalla {n}", "Écran {n}"};
  return pick_text(kScreen, {{"n", std::to_string(index + 1)}});
}

Json wall_statuses_json(const std::vector<WallStatus>& list) {
  Json out = Json::array();
  for (const auto& s : list) out.push_back(Json{{"playing", s.playing}, {"reason", s.reason}, {"visible", s.visible}});
  return out;
}

Json load_message_json(const LoadMessage& m) {
  return Json{{"label", m.label}, {"item", m.item ? item_json(*m.item) : Json(nullptr)}};
}

Json load_message_sorted_json(const LoadMessage& m) {
  Json item(nullptr);
  if (m.item) {
    const Json members = item_json(*m.item);
    std::map<std::string, Json> sorted;
    for (const auto& [key, value] : members.items()) sorted.emplace(key, value);
    item = Json::object();
    for (auto& [key, value] : sorted) item[key] = std::move(value);
  }
  return Json{{"item", std::move(item)}, {"label", m.label}};
}

Json convert_progress_json(const ConvertProgress& p) {
  return Json{{"done", p.done},         {"total", p.total}, {"pct", p.pct},           {"file", p.file},
              {"finished", p.finished}, {"ok", p.ok},       {"error", opt(p.error)}, {"out", opt(p.out)}};
}

}  // namespace state
