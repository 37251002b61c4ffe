#include "state/item.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <charconv>
#include <type_traits>

#include "base/json_scan.h"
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

// The size of the pieces write_library hands on: small enough to stay in the processor's cache,
// large enough that each write to a file is worth its call.
constexpr std::size_t kLibraryPiece = 256u << 10;

// What comes before each member's value in the indented form at depth 1: the comma after the
// one before, the line break and indent, and the quoted name.
using MemberKeys = std::array<std::string, kItem.fields.size()>;

MemberKeys member_keys() {
  MemberKeys keys;
  for (std::size_t i = 0; i < keys.size(); ++i)
    keys[i] = std::string(i ? "," : "") + "\n    \"" + std::string(kItem.fields[i].name) + "\": ";
  return keys;
}

// The text being written, through a pointer into a string sized ahead. Without a sink it grows
// (twice its size) only when a piece would not fit; with one, what it holds is handed to the
// sink whenever a piece would not fit, and it grows only for a piece larger than itself.
class Cursor {
 public:
  using Sink = std::function<base::Status(std::string_view)>;
  explicit Cursor(std::size_t expected, const Sink* sink = nullptr) : sink_(sink) { out_.resize(expected); }
  // Room for `n` more bytes at the end; advance() says how many were used.
  char* room(std::size_t n) {
    if (out_.size() - at_ < n) {
      if (sink_) flush();
      if (out_.size() - at_ < n) out_.resize(std::max(sink_ ? n : out_.size() * 2, at_ + n));
    }
    return out_.data() + at_;
  }
  void advance(std::size_t n) { at_ += n; }
  void put(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    at_ += s.size();
  }
  std::string take() && {
    out_.resize(at_);
    return std::move(out_);
  }
  // Hands the rest to the sink; the first error the sink gave, after which it is given nothing.
  base::Status finish() {
    flush();
    return std::move(status_);
  }

 private:
  void flush() {
    if (status_ && at_ > 0) status_ = (*sink_)(std::string_view(out_.data(), at_));
    at_ = 0;
  }

  std::string out_;
  std::size_t at_ = 0;
  const Sink* sink_;
  base::Status status_;
};

// `s` quoted as the JSON writer writes it. Plain runs, UTF-8 sequences, quotes and backslashes
// (as in Windows paths) are copied here; a string with a control byte or bytes that are not
// UTF-8 goes through the writer itself.
void put_string(Cursor& out, const std::string& s, std::string& scratch) {
  char* const begin = out.room(2 * s.size() + 2);
  char* w = begin;
  *w++ = '"';
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p != end) {
    const auto c = static_cast<unsigned char>(*p);
    std::size_t n = 0;
    if (base::detail::plain_in_string(c)) {
      n = base::detail::plain_run(p, end);
    } else if (c >= 0x80) {
      n = base::detail::utf8_sequence(p, end);
    } else if (c == '"' || c == '\\') {
      *w++ = '\\';
      n = 1;
    }
    if (n == 0) {
      scratch.clear();
      base::append_json_string(scratch, s);
      return out.put(scratch);
    }
    std::memcpy(w, p, n);
    w += n;
    p += n;
  }
  *w++ = '"';
  out.advance(static_cast<std::size_t>(w - begin));
}

// The item in the indented form, its braces at depth 1.
void put_item(Cursor& out, const Item& item, const MemberKeys& keys, std::string& scratch) {
  out.put("{");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    out.put(keys[i]);
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(item.*member)>;
          const T& v = item.*member;
          if constexpr (std::is_same_v<T, std::string>) {
            put_string(out, v, scratch);
          } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (v)
              put_string(out, *v, scratch);
            else
              out.put("null");
          } else if constexpr (std::is_same_v<T, bool>) {
            out.put(v ? "true" : "false");
          } else if constexpr (std::is_same_v<T, std::uint64_t>) {
            char* digits = out.room(20);
            out.advance(static_cast<std::size_t>(std::to_chars(digits, digits + 20, v).ptr - digits));
          } else {
            out.put(base::to_json(field_value_json(v)));
          }
        },
        kItem.fields[i].member);
  }
  out.put("\n  }");
}

// About the length of the item's indented form: its texts and what surrounds them.
std::size_t item_length(const Item& item) {
  constexpr std::size_t kFrame = 200;  // names, quotes, indents, numbers, true/false and null
  return kFrame + item.id.size() + item.name.size() + item.kind.size() + item.src.size() +
         (item.thumb ? item.thumb->size() : 0) + (item.accent ? item.accent->size() : 0);
}

// library.json's text: the user's items in the indented form, between the list's brackets.
void put_library(Cursor& out, const std::vector<Item>& library) {
  out.put("[");
  const MemberKeys keys = member_keys();
  std::string scratch;
  bool any = false;
  for (const auto& item : library) {
    if (item.builtin) continue;
    out.put(any ? ",\n  " : "\n  ");
    any = true;
    put_item(out, item, keys, scratch);
  }
  out.put(any ? "\n]" : "]");
}

// One more value into a digest.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h = (h ^ v) * 0x9e3779b97f4a7c15ull;
  return h ^ (h >> 32);
}

}  // namespace

Json item_json(const Item& item) { return kItem.to_json(item); }

void serialize_item(const Item& item, std::string& out) { out += base::to_json(item_json(item)); }

std::string serialize_library(const std::vector<Item>& library) {
  std::size_t length = 4;
  for (const auto& item : library)
    if (!item.builtin) length += item_length(item);
  Cursor out(length);
  put_library(out, library);
  return std::move(out).take();
}

base::Status write_library(const std::vector<Item>& library, const std::function<base::Status(std::string_view)>& sink) {
  Cursor out(kLibraryPiece, &sink);
  put_library(out, library);
  return out.finish();
}

std::uint64_t library_digest(const std::vector<Item>& library) {
  const std::hash<std::string_view> text;
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const auto& item : library) {
    if (item.builtin) continue;
    for (const auto& field : kItem.fields)
      std::visit(
          [&](auto member) {
            using T = std::remove_cvref_t<decltype(item.*member)>;
            const T& v = item.*member;
            if constexpr (std::is_same_v<T, std::string>)
              h = mix(h, text(v));
            else if constexpr (std::is_same_v<T, std::optional<std::string>>)
              h = v ? mix(mix(h, 1), text(*v)) : mix(h, 0);
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::uint64_t>)
              h = mix(h, v);
            else
              h = mix(h, text(base::to_json(field_value_json(v))));
          },
          field.member);
    h = mix(h, 0x1f);  // the end of an item
  }
  return h;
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
