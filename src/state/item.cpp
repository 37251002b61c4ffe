#include "state/item.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <charconv>
#include <type_traits>
#include <utility>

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

// library.json's text handed to a sink in pieces small enough to stay in the processor's cache,
// large enough that each write to a file is worth its call; nothing without a sink.
class Pieces {
 public:
  explicit Pieces(const TextSink& sink) : sink_(sink) {
    if (sink_) buf_.reserve(kPiece);
  }
  void put(std::string_view s) {
    if (!sink_) return;
    buf_.append(s);
    if (buf_.size() >= kPiece) finish();
  }
  // An item's text with what comes before it.
  void put_item(std::size_t index, std::string_view text) {
    put(index ? ",\n  " : "\n  ");
    put(text);
  }
  void finish() {
    if (sink_ && !buf_.empty()) sink_(buf_);
    buf_.clear();
  }

 private:
  static constexpr std::size_t kPiece = 256u << 10;
  const TextSink& sink_;
  std::string buf_;
};

// What comes before each member's value in the indented form at depth 1: the comma after the
// one before, the line break and indent, and the quoted name.
using MemberKeys = std::array<std::string, kItem.fields.size()>;

MemberKeys member_keys() {
  MemberKeys keys;
  for (std::size_t i = 0; i < keys.size(); ++i)
    keys[i] = std::string(i ? "," : "") + "\n    \"" + std::string(kItem.fields[i].name) + "\": ";
  return keys;
}

// The text being written, through a pointer into a string sized ahead, which grows (twice its
// size) only when a piece would not fit. A string given to reuse keeps its memory: what it held
// is written over, and only what it lacks is cleared.
class Cursor {
 public:
  explicit Cursor(std::size_t expected, std::string reuse = {}) : out_(std::move(reuse)) {
    if (out_.size() < expected) out_.resize(expected);
  }
  // Room for `n` more bytes at the end; advance() says how many were used.
  char* room(std::size_t n) {
    if (out_.size() - at_ < n) out_.resize(std::max(out_.size() * 2, at_ + n));
    return out_.data() + at_;
  }
  void advance(std::size_t n) { at_ += n; }
  void put(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    at_ += s.size();
  }
  std::size_t size() const { return at_; }
  std::string take() && {
    out_.resize(at_);
    return std::move(out_);
  }

 private:
  std::string out_;
  std::size_t at_ = 0;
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

bool update_library_text(LibraryText& memo, const std::vector<Item>& library, const TextSink& sink) {
  // Up to the first user item that is not the memo's item at its place, nothing changed.
  auto next = library.begin();
  std::size_t at = 0;
  for (; next != library.end(); ++next) {
    if (next->builtin) continue;
    if (at == memo.items.size() || !(memo.items[at] == *next)) break;
    ++at;
  }
  if (next == library.end() && at == memo.items.size()) return false;

  // The text goes to the sink while the rest is compared and made.
  Pieces out(sink);
  out.put("[");
  for (std::size_t i = 0; i < at; ++i) out.put_item(i, memo.texts[i]);
  const MemberKeys keys = member_keys();
  std::string scratch;
  for (; next != library.end(); ++next) {
    const Item& item = *next;
    if (item.builtin) continue;
    if (at == memo.items.size()) {
      memo.items.push_back(item);
      memo.texts.emplace_back();
    } else if (!(memo.items[at] == item)) {
      memo.items[at] = item;
    } else {
      out.put_item(at, memo.texts[at]);
      ++at;
      continue;
    }
    Cursor text(item_length(item), std::move(memo.texts[at]));
    put_item(text, item, keys, scratch);
    memo.texts[at] = std::move(text).take();
    out.put_item(at, memo.texts[at]);
    ++at;
  }
  out.put(at ? "\n]" : "]");
  out.finish();
  memo.items.resize(at);
  memo.texts.resize(at);
  return true;
}

void write_library_text(const LibraryText& memo, const TextSink& sink) {
  Pieces out(sink);
  out.put("[");
  for (std::size_t i = 0; i < memo.texts.size(); ++i) out.put_item(i, memo.texts[i]);
  out.put(memo.texts.empty() ? "]" : "\n]");
  out.finish();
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
