#include "state/item.h"

#include <array>
#include <charconv>
#include <cstring>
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

// True for the bytes a string holds as they are in the writer's form.
bool plain_byte(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// How many bytes at `p` a string holds as they are: eight at a time while a word has no control
// byte, quote, backslash or byte above 0x7F, then one at a time.
std::size_t plain_prefix(const char* p, std::size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    const std::uint64_t below_space = (w - kOnes * 0x20) & ~w & kHigh;
    if ((w & kHigh) | below_space | has_zero(w ^ (kOnes * '"')) | has_zero(w ^ (kOnes * '\\'))) break;
  }
  while (i < n && plain_byte(static_cast<unsigned char>(p[i]))) ++i;
  return i;
}

// One string in the writer's form. ASCII is escaped here; text with other bytes goes through
// the shared writer, which also mends bytes that are not UTF-8.
void append_string(std::string& out, const std::string& s) {
  const std::size_t start = out.size();
  out += '"';
  for (std::size_t i = 0;;) {
    const std::size_t run = plain_prefix(s.data() + i, s.size() - i);
    out.append(s, i, run);
    i += run;
    if (i == s.size()) break;
    const auto c = static_cast<unsigned char>(s[i++]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c >= 0x80) {
          out.resize(start);
          out += base::to_json(Json(s));
          return;
        }
        out += "\\u00";
        base::append_hex(out, c);
    }
  }
  out += '"';
}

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
            append_string(out, v);
          } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (v)
              append_string(out, *v);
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
