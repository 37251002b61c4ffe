#include "state/widget_item.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "state/secrets.h"
#include "state/strict_reader.h"

namespace state {
namespace {

constexpr std::array<std::string_view, kWidgetFieldCount> kNames{"id", "kind", "x", "y", "size", "text", "tz", "opts"};

std::string where(std::size_t field, std::size_t item) {
  return "`" + std::string(kNames[field]) + "` of widget " + std::to_string(item + 1);
}

// Objects with their keys in byte order; refuses numbers that are not finite.
base::Result<Json> canonical(const Json& v) {
  if (v.is_object()) {
    std::vector<std::pair<const std::string*, const Json*>> members;
    for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(&it.key(), &it.value());
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    Json out = Json::object();
    for (const auto& [k, value] : members) {
      auto inner = canonical(*value);
      if (!inner) return inner;
      out[*k] = std::move(*inner);
    }
    return out;
  }
  if (v.is_array()) {
    Json out = Json::array();
    for (const auto& e : v) {
      auto inner = canonical(e);
      if (!inner) return inner;
      out.push_back(std::move(*inner));
    }
    return out;
  }
  if (v.is_number_float() && !std::isfinite(v.get<double>())) return base::err("a number that is not finite");
  return v;
}

base::Status read_field(WidgetItem& w, std::size_t field, const Json& v, std::size_t item) {
  auto wrong = [&](const char* expected) {
    return base::err("invalid type for " + where(field, item) + ": expected " + expected + ", found " + json_kind(v));
  };
  switch (field) {
    case 0:
    case 1:
    case 4: {
      if (!v.is_string()) return wrong("a string");
      (field == 0 ? w.id : field == 1 ? w.kind : w.size) = v.get<std::string>();
      return {};
    }
    case 2:
    case 3: {
      if (!v.is_number()) return wrong("a number");
      const double d = v.get<double>();
      if (!std::isfinite(d)) return base::err("invalid value for " + where(field, item) + ": not a finite number");
      (field == 2 ? w.x : w.y) = d;
      return {};
    }
    case 5:
    case 6: {
      auto& slot = field == 5 ? w.text : w.tz;
      if (v.is_null())
        slot.reset();
      else if (v.is_string())
        slot = v.get<std::string>();
      else
        return wrong("a string or null");
      return {};
    }
    default: {
      if (v.is_null()) {
        w.opts.reset();
        return {};
      }
      auto c = canonical(v);
      if (!c) return base::err("invalid value for " + where(field, item) + ": " + c.error());
      w.opts = std::move(*c);
      return {};
    }
  }
}

base::Result<WidgetItem> read_item(const Json& v, std::size_t item, SecretsFromFile* from_file) {
  WidgetItem w;
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      auto field = widget_item_field_index(it.key());
      if (!field) continue;
      if (auto s = read_field(w, *field, it.value(), item); !s) return base::err(s.error());
    }
  } else if (v.is_array()) {
    if (v.size() > kWidgetFieldCount)
      return base::err("invalid length " + std::to_string(v.size()) + " of widget " + std::to_string(item + 1) +
                       ", expected at most 8 values");
    for (std::size_t i = 0; i < v.size(); ++i)
      if (auto s = read_field(w, i, v[i], item); !s) return base::err(s.error());
  } else {
    return base::err("invalid type for widget " + std::to_string(item + 1) + ": expected an object or an array, found " +
                     json_kind(v));
  }
  if (from_file) {
    if (std::string* key = widget_service_key(w)) {
      auto opened = unprotect_ai_key(from_file->files, *key);
      from_file->met_plain |= opened.was_plain;
      *key = std::move(opened.key);
      w.key_seal = std::move(opened.seal);
    }
  }
  return w;
}

Json item_json(const WidgetItem& w, const std::string* key_text) {
  Json j = Json::object();
  j["id"] = w.id;
  j["kind"] = w.kind;
  j["x"] = w.x;
  j["y"] = w.y;
  j["size"] = w.size;
  j["text"] = w.text ? Json(*w.text) : Json(nullptr);
  j["tz"] = w.tz ? Json(*w.tz) : Json(nullptr);
  j["opts"] = w.opts ? *w.opts : Json(nullptr);
  if (key_text && widget_service_key(w)) j["opts"]["key"] = *key_text;
  return j;
}

}  // namespace

std::optional<std::size_t> widget_item_field_index(std::string_view key) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == key) return i;
  return std::nullopt;
}

base::Result<std::vector<WidgetItem>> read_widget_layout(const Json& value, SecretsFromFile* from_file) {
  if (!value.is_array())
    return base::err("invalid type for `widgetLayout`: expected an array, found " + json_kind(value));
  std::vector<WidgetItem> out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto w = read_item(value[i], i, from_file);
    if (!w) return base::err(w.error());
    out.push_back(std::move(*w));
  }
  return out;
}

base::Result<std::vector<WidgetItem>> read_widget_item(std::string_view text, platform::Files& files) {
  enum { kOther, kLayout, kItem };
  ReadRules rules;
  rules.child_role = [](int parent, const std::string*, std::size_t, bool is_object) {
    if (parent == kTop) return is_object ? kOther : kLayout;
    return parent == kLayout && is_object ? kItem : kOther;
  };
  rules.refuse_duplicate = [](int role, std::string_view key) {
    return role == kItem && widget_item_field_index(key).has_value();
  };
  auto parsed = read_json_text(text, rules);
  if (!parsed) return base::err(parsed.error());
  SecretsFromFile from_file{files};
  return read_widget_layout(*parsed, &from_file);
}

base::Result<std::vector<WidgetItem>> widget_item_from_value(const Json& value) {
  return read_widget_layout(value, nullptr);
}

Json widget_layout_json(const std::vector<WidgetItem>& layout, bool service_keys) {
  static const std::string empty;
  Json out = Json::array();
  for (const auto& w : layout) out.push_back(item_json(w, service_keys ? nullptr : &empty));
  return out;
}

base::Result<Json> widget_layout_file_json(const std::vector<WidgetItem>& layout, platform::Files& files) {
  Json out = Json::array();
  for (const auto& w : layout) {
    const std::string* key = widget_service_key(w);
    if (!key) {
      out.push_back(item_json(w, nullptr));
      continue;
    }
    auto stored = stored_secret(files, *key, w.key_seal);
    if (!stored) return base::err(stored.error());
    out.push_back(item_json(w, &*stored));
  }
  return out;
}

}  // namespace state
