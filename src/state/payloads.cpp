/*
 * Builds the JSON that pages receive: each record has a function that returns a Json value, and a
 * serialize function, where there is one, appends that value's text to the caller's string without
 * clearing it first. DockItem, FrontApp and NowPlaying go through a RecordTable, whose rows fix
 * both the names and their order; the other records are spelled out by hand. Members keep the
 * order in which they are added, so reordering rows or initialisers changes the text. An absent
 * optional is written as null, so its member is still there for the page to read.
 */
#include "state/payloads.h"

#include <map>

#include "state/lang.h"
#include "state/record_table.h"
#include "state/settings_json.h"

namespace state {
namespace {

Json opt(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

// The 7 must match the number of rows. A missing row would leave a field with an empty name and a
// null member pointer, which to_json would then follow. The 0 is the count of required fields,
// which matters for reading and not for writing.
const RecordTable<DockItem, 7> kDockItem{"dock item",
                                         0,
                                         {{
                                             {"key", &DockItem::key},
                                             {"name", &DockItem::name},
                                             {"kind", &DockItem::kind},
                                             {"pinned", &DockItem::pinned},
                                             {"fixed", &DockItem::fixed},
                                             {"running", &DockItem::running},
                                             {"active", &DockItem::active},
                                         }}};

const RecordTable<FrontApp, 2> kFrontApp{"front app", 0, {{{"name", &FrontApp::name}, {"explorer", &FrontApp::explorer}}}};

const RecordTable<NowPlaying, 7> kNowPlaying{"now playing",
                                             0,
                                             {{
                                                 {"title", &NowPlaying::title},
                                                 {"artist", &NowPlaying::artist},
                                                 {"app", &NowPlaying::app},
                                                 {"playing", &NowPlaying::playing},
                                                 {"position", &NowPlaying::position},
                                                 {"duration", &NowPlaying::duration},
                                                 {"art", &NowPlaying::art},
                                             }}};

}  // namespace

Json monitor_json(const MonitorInfo& m) {
  return Json{{"index", m.index}, {"name", m.name}, {"x", m.x},         {"y", m.y},
              {"w", m.w},         {"h", m.h},       {"scale", m.scale}, {"primary", m.primary}};
}

std::string fallback_monitor_name(std::uint64_t index) {
  // Indexes start at 0 and the names at 1, so index 1 gives "Display 2".
  static constexpr TextTriple kScreen{"Display {n}", "Pantalla {n}", "Écran {n}"};
  return pick_text(kScreen, {{"n", std::to_string(index + 1)}});
}

Json wall_statuses_json(const std::vector<WallStatus>& list) {
  // Starts as an array because a default Json is null: an empty list must come out as [].
  Json out = Json::array();
  for (const auto& s : list) out.push_back(Json{{"playing", s.playing}, {"reason", s.reason}, {"visible", s.visible}});
  return out;
}

void serialize_wall_statuses(const std::vector<WallStatus>& list, std::string& out) {
  out += base::to_json(wall_statuses_json(list));
}

Json dock_state_json(const DockState& s) {
  Json items = Json::array();
  for (const auto& i : s.items) items.push_back(kDockItem.to_json(i));
  // The magnification is a float and goes through f32_json: widened directly, 1.8f would be
  // written as 1.7999999523162842 instead of 1.8.
  return Json{{"items", std::move(items)},
              {"size", s.size},
              {"magnify", s.magnify},
              {"mac", s.mac},
              {"glassIcons", s.glass_icons},
              {"autohide", s.autohide},
              {"position", s.position},
              {"magLevel", f32_json(s.mag_level)},
              {"tint", s.tint},
              {"tintColor", s.tint_color}};
}

void serialize_dock_state(const DockState& s, std::string& out) { out += base::to_json(dock_state_json(s)); }

Json weather_json(const WeatherInfo& w) { return Json{{"temp", w.temp}, {"kind", w.kind}, {"city", w.city}}; }

void serialize_weather(const WeatherInfo& w, std::string& out) { out += base::to_json(weather_json(w)); }

Json device_json(const DeviceInfo& d) {
  // Both branches of the battery choice are wrapped in Json so that they share one type; an
  // unknown charge is null, which a page can tell from 0 percent.
  return Json{{"name", d.name},
              {"kind", d.kind},
              {"battery", d.battery ? Json(*d.battery) : Json(nullptr)},
              {"detail", d.detail}};
}

void serialize_device(const DeviceInfo& d, std::string& out) { out += base::to_json(device_json(d)); }

Json front_app_json(const FrontApp& a) { return kFrontApp.to_json(a); }

void serialize_front_app(const FrontApp& a, std::string& out) { out += base::to_json(front_app_json(a)); }

Json now_playing_json(const std::optional<NowPlaying>& n) { return n ? kNowPlaying.to_json(*n) : Json(nullptr); }

void serialize_now_playing(const std::optional<NowPlaying>& n, std::string& out) {
  out += base::to_json(now_playing_json(n));
}

Json load_message_json(const LoadMessage& m) {
  return Json{{"label", m.label}, {"item", m.item ? item_json(*m.item) : Json(nullptr)}};
}

Json load_message_sorted_json(const LoadMessage& m) {
  // Stays null when the message carries no item.
  Json item(nullptr);
  if (m.item) {
    // Held in a local because items() refers to the object it walks; called on a temporary, it
    // could outlive it.
    const Json members = item_json(*m.item);
    // The map puts the names in byte order, and adding them to a new object in that order fixes
    // their place in the text. Just the item's own members are sorted: an object nested in one of
    // them keeps the order it had.
    std::map<std::string, Json> sorted;
    for (const auto& [key, value] : members.items()) sorted.emplace(key, value);
    item = Json::object();
    for (auto& [key, value] : sorted) item[key] = std::move(value);
  }
  // "item" stands before "label" by hand here, the reverse of load_message_json, to keep the outer
  // object alphabetical too.
  return Json{{"item", std::move(item)}, {"label", m.label}};
}

Json convert_progress_json(const ConvertProgress& p) {
  // Both optional strings are always present, as null when they are unset.
  return Json{{"done", p.done},         {"total", p.total}, {"pct", p.pct},           {"file", p.file},
              {"finished", p.finished}, {"ok", p.ok},       {"error", opt(p.error)}, {"out", opt(p.out)}};
}

}  // namespace state
