#include "state/item.h"

#include <array>
#include <type_traits>

#include "base/hex.h"
#include "state/record_table.h"
#include "state/strict_reader.h"

namespace state {
namespace {

// id, name, kind and src must be given.
const RecordTable<Item, 9> kItem{"item",
                                 4,
                                 {{
                                     {"id", &Item::id},
                                     {"name", &Item::name},
                                     {"kind", &Item::kind},
                                     {"src", &Item::src},
                                     {"thumb", &Item::thumb},
                                     {"builtin", &Item::builtin},
                                     {"added", &Item::added},
                                     {"accent", &Item::accent},
                                     {"size", &Item::size},
                                 }}};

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

// The item in the indented form, its braces at depth `indent`.
void append_item(std::string& out, const Item& item, int indent) {
  const std::string pad = "\n" + std::string(static_cast<std::size_t>(2 * (indent + 1)), ' ');
  out += '{';
  bool first = true;
  for (const auto& f : kItem.fields) {
    if (!first) out += ',';
    first = false;
    out += pad;
    out += '"';
    out += f.name;
    out += "\": ";
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(item.*member)>;
          const T& v = item.*member;
          if constexpr (std::is_same_v<T, std::string>) {
            append_string(out, v);
          } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (v)
              append_string(out, *v);
            else
              out += "null";
          } else if constexpr (std::is_same_v<T, bool>) {
            out += v ? "true" : "false";
          } else if constexpr (std::is_same_v<T, std::uint64_t>) {
            out += std::to_string(v);
          } else {
            out += base::to_json(field_value_json(v));
          }
        },
        f.member);
  }
  out += '\n';
  out.append(static_cast<std::size_t>(2 * indent), ' ');
  out += '}';
}

}  // namespace

Json item_json(const Item& item) { return kItem.to_json(item); }

void serialize_item(const Item& item, std::string& out) { out += base::to_json(item_json(item)); }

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
  QB_TRY(parsed, read_record_list_text(text, [](std::string_view key) { return kItem.index_of(key).has_value(); }));
  if (!parsed->is_array()) return base::err("invalid type: expected an array of items, found " + json_kind(*parsed));
  std::vector<Item> items;
  items.reserve(parsed->size());
  for (std::size_t i = 0; i < parsed->size(); ++i) {
    QB_TRY(item, kItem.read((*parsed)[i], i));
    items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace state
