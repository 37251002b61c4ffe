#include "state/item.h"

#include <array>

#include "base/hex.h"
#include "state/strict_reader.h"

namespace state {
namespace {

constexpr std::array<std::string_view, 9> kNames{"id",      "name",   "kind",   "src", "thumb",
                                                 "builtin", "added",  "accent", "size"};
constexpr std::size_t kRequired = 4;  // id, name, kind and src must be there

std::optional<std::size_t> item_field_index(std::string_view key) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == key) return i;
  return std::nullopt;
}

base::Status read_field(Item& item, std::size_t field, const Json& v, std::size_t n) {
  auto wrong = [&](const char* expected) {
    return base::err("invalid type for `" + std::string(kNames[field]) + "` of item " + std::to_string(n + 1) +
                     ": expected " + expected + ", found " + json_kind(v));
  };
  switch (field) {
    case 0:
    case 1:
    case 2:
    case 3: {
      if (!v.is_string()) return wrong("a string");
      std::string* slots[] = {&item.id, &item.name, &item.kind, &item.src};
      *slots[field] = v.get<std::string>();
      return {};
    }
    case 4:
    case 7: {
      auto& slot = field == 4 ? item.thumb : item.accent;
      if (v.is_null())
        slot.reset();
      else if (v.is_string())
        slot = v.get<std::string>();
      else
        return wrong("a string or null");
      return {};
    }
    case 5:
      if (!v.is_boolean()) return wrong("a boolean");
      item.builtin = v.get<bool>();
      return {};
    default: {
      // Whole numbers written as integers only: 1.5, 1e3 and -1 make the file invalid.
      if (!v.is_number_unsigned()) return wrong("an integer from 0 to 18446744073709551615");
      (field == 6 ? item.added : item.size) = v.get<std::uint64_t>();
      return {};
    }
  }
}

base::Result<Item> read_item(const Json& v, std::size_t n) {
  Item item;
  if (v.is_object()) {
    std::array<bool, kNames.size()> seen{};
    for (auto it = v.begin(); it != v.end(); ++it) {
      auto field = item_field_index(it.key());
      if (!field) continue;
      seen[*field] = true;
      if (auto s = read_field(item, *field, it.value(), n); !s) return base::err(s.error());
    }
    for (std::size_t i = 0; i < kRequired; ++i)
      if (!seen[i]) return base::err("missing field `" + std::string(kNames[i]) + "` of item " + std::to_string(n + 1));
    return item;
  }
  if (v.is_array()) {
    if (v.size() < kRequired || v.size() > kNames.size())
      return base::err("invalid length " + std::to_string(v.size()) + " of item " + std::to_string(n + 1) +
                       ", expected 4 to 9 values");
    for (std::size_t i = 0; i < v.size(); ++i)
      if (auto s = read_field(item, i, v[i], n); !s) return base::err(s.error());
    return item;
  }
  return base::err("invalid type for item " + std::to_string(n + 1) + ": expected an object or an array, found " +
                   json_kind(v));
}

// One string in the writer's form. ASCII is escaped here; text with other bytes goes through the
// shared writer, which also mends bytes that are not UTF-8.
void append_string(std::string& out, const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) {
      out += base::to_json(Json(s));
      return;
    }
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          base::append_hex(out, c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void append_optional(std::string& out, const std::optional<std::string>& s) {
  if (s)
    append_string(out, *s);
  else
    out += "null";
}

// The item's members; `indent` < 0 for the compact form, else the depth of the item's braces.
void append_item(std::string& out, const Item& item, int indent) {
  const std::string pad = indent < 0 ? "" : "\n" + std::string(static_cast<std::size_t>(2 * (indent + 1)), ' ');
  const char* colon = indent < 0 ? ":" : ": ";
  auto key = [&](std::string_view name, bool first) {
    if (!first) out += ',';
    out += pad;
    out += '"';
    out += name;
    out += '"';
    out += colon;
  };
  out += '{';
  key("id", true);
  append_string(out, item.id);
  key("name", false);
  append_string(out, item.name);
  key("kind", false);
  append_string(out, item.kind);
  key("src", false);
  append_string(out, item.src);
  key("thumb", false);
  append_optional(out, item.thumb);
  key("builtin", false);
  out += item.builtin ? "true" : "false";
  key("added", false);
  out += std::to_string(item.added);
  key("accent", false);
  append_optional(out, item.accent);
  key("size", false);
  out += std::to_string(item.size);
  if (indent >= 0) {
    out += '\n';
    out.append(static_cast<std::size_t>(2 * indent), ' ');
  }
  out += '}';
}

}  // namespace

Json item_json(const Item& item) {
  Json j = Json::object();
  j["id"] = item.id;
  j["name"] = item.name;
  j["kind"] = item.kind;
  j["src"] = item.src;
  j["thumb"] = item.thumb ? Json(*item.thumb) : Json(nullptr);
  j["builtin"] = item.builtin;
  j["added"] = item.added;
  j["accent"] = item.accent ? Json(*item.accent) : Json(nullptr);
  j["size"] = item.size;
  return j;
}

void serialize_item(const Item& item, std::string& out) { append_item(out, item, -1); }

std::string serialize_library(const std::vector<Item>& library) {
  std::string out = "[";
  bool any = false;
  for (const auto& item : library) {
    if (item.builtin) continue;
    out += any ? ",\n  " : "\n  ";
    any = true;
    append_item(out, item, 1);
  }
  out += any ? "\n]" : "]";
  return out;
}

base::Result<std::vector<Item>> read_library(std::string_view text) {
  enum { kOther, kList, kItem };
  ReadRules rules;
  rules.child_role = [](int parent, const std::string*, std::size_t, bool is_object) {
    if (parent == kTop) return is_object ? kOther : kList;
    return parent == kList && is_object ? kItem : kOther;
  };
  rules.refuse_duplicate = [](int role, std::string_view key) {
    return role == kItem && item_field_index(key).has_value();
  };
  auto parsed = read_json_text(text, rules);
  if (!parsed) return base::err(parsed.error());
  if (!parsed->is_array()) return base::err("invalid type: expected an array of items, found " + json_kind(*parsed));
  std::vector<Item> items;
  items.reserve(parsed->size());
  for (std::size_t i = 0; i < parsed->size(); ++i) {
    auto item = read_item((*parsed)[i], i);
    if (!item) return base::err(item.error());
    items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace state
