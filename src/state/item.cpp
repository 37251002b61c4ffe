#include "state/item.h"

#include <array>
#include <charconv>
#include <type_traits>

#include "base/json_string.h"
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

// What comes before each member's value in the indented form at depth 1: the comma after the
// one before, the line break and indent, and the quoted name.
using MemberKeys = std::array<std::string, kItem.fields.size()>;

MemberKeys member_keys() {
  MemberKeys keys;
  for (std::size_t i = 0; i < keys.size(); ++i)
    keys[i] = std::string(i ? "," : "") + "\n    \"" + std::string(kItem.fields[i].name) + "\": ";
  return keys;
}

// The item in the indented form, its braces at depth 1.
void append_item(std::string& out, const Item& item, const MemberKeys& keys) {
  out += '{';
  for (std::size_t i = 0; i < keys.size(); ++i) {
    out += keys[i];
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(item.*member)>;
          const T& v = item.*member;
          if constexpr (std::is_same_v<T, std::string>) {
            base::append_json_string(out, v);
          } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (v)
              base::append_json_string(out, *v);
            else
              out += "null";
          } else if constexpr (std::is_same_v<T, bool>) {
            out += v ? "true" : "false";
          } else if constexpr (std::is_same_v<T, std::uint64_t>) {
            char digits[20];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
          } else {
            out += base::to_json(field_value_json(v));
          }
        },
        kItem.fields[i].member);
  }
  out += "\n  }";
}

// About the length of the item's indented form: its texts and what surrounds them. Escapes
// make it longer, which the string's own growth then takes care of.
std::size_t item_length(const Item& item) {
  constexpr std::size_t kFrame = 200;  // names, quotes, indents, numbers, true/false and null
  return kFrame + item.id.size() + item.name.size() + item.kind.size() + item.src.size() +
         (item.thumb ? item.thumb->size() : 0) + (item.accent ? item.accent->size() : 0);
}

}  // namespace

Json item_json(const Item& item) { return kItem.to_json(item); }

void serialize_item(const Item& item, std::string& out) { out += base::to_json(item_json(item)); }

std::string serialize_library(const std::vector<Item>& library) {
  std::size_t length = 4;
  for (const auto& item : library)
    if (!item.builtin) length += item_length(item);
  std::string out;
  out.reserve(length);
  out += '[';
  const MemberKeys keys = member_keys();
  bool any = false;
  for (const auto& item : library) {
    if (item.builtin) continue;
    out += any ? ",\n  " : "\n  ";
    any = true;
    append_item(out, item, keys);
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
