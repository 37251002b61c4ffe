#include "state/item.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <charconv>
#include <functional>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "base/json_scan.h"
#include "base/json_string.h"
#include "state/item_list.h"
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

// Writes at the end of a string through a pointer into room made ahead, which grows (twice its
// size) only when a piece would not fit; the room left unused is cut off at the end.
class Cursor {
 public:
  Cursor(std::string& out, std::size_t expected) : out_(out), at_(out.size()) { out_.resize(at_ + expected); }
  ~Cursor() { out_.resize(at_); }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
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

 private:
  std::string& out_;
  std::size_t at_;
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

using Chunk = LibraryText::Chunk;

// Each chunk holds about this much text: small enough that remaking the one around a changed
// item costs little, large enough that a large library takes few of them.
constexpr std::size_t kChunk = 256u << 10;
constexpr std::string_view kBetweenItems = ",\n  ";

// library.json's text handed to a sink: the chunks as they are (the first one's leading comma
// left out) between the list's brackets; nothing without a sink.
class Pieces {
 public:
  explicit Pieces(const TextSink& sink) : sink_(sink) {}
  void chunk(std::string_view text) {
    if (!sink_) return;
    if (!any_) {
      sink_("[");
      text.remove_prefix(1);
      any_ = true;
    }
    sink_(text);
  }
  void finish() {
    if (sink_) sink_(any_ ? "\n]" : "[]");
  }

 private:
  const TextSink& sink_;
  bool any_ = false;
};

std::string_view item_text(const Chunk& c, std::size_t i) {
  const std::size_t begin = i ? c.ends[i - 1] : 0;
  return std::string_view(c.text).substr(begin, c.ends[i] - begin);
}

// A memo's chunks, made in order from old chunks kept whole and item texts copied from old chunks
// or written anew. A chunk goes to the sink as soon as it is closed, on reaching kChunk bytes.
class ChunkMaker {
 public:
  explicit ChunkMaker(Pieces& out) : out_(out), keys_(member_keys()) {}

  void keep(Chunk&& c) {
    // A small chunk (left by an item that grew, or by the end of the list) takes the next one in,
    // so that small chunks do not pile up.
    if (!open_.ends.empty() && open_.text.size() >= kChunk / 2) close();
    if (open_.ends.empty()) {
      open_ = std::move(c);
      if (open_.text.size() >= kChunk) close();
    } else {
      for (std::size_t i = 0; i < c.ends.size(); ++i) copy(c, i);
    }
  }
  // Item `i` of the old chunk `c`.
  void copy(const Chunk& c, std::size_t i) {
    make_room();
    open_.text.append(item_text(c, i));
    end_item();
  }
  void write(const Item& item) {
    make_room();
    {
      Cursor out(open_.text, kBetweenItems.size() + item_length(item));
      out.put(kBetweenItems);
      put_item(out, item, keys_, scratch_);
    }
    end_item();
  }
  // Writes the items `changed` (each with its place in `c`, in order) anew in `c` itself, as long
  // as `c` stays within about a chunk's length; false, and `c` as it was, when it would not.
  bool patch(Chunk& c, std::span<const std::pair<std::size_t, const Item*>> changed) {
    patched_.clear();
    std::vector<std::size_t> ends;  // where each new text ends in patched_
    std::size_t size = c.text.size();
    for (const auto& [i, item] : changed) {
      {
        Cursor out(patched_, kBetweenItems.size() + item_length(*item));
        out.put(kBetweenItems);
        put_item(out, *item, keys_, scratch_);
      }
      const std::size_t begin = ends.empty() ? 0 : ends.back();
      ends.push_back(patched_.size());
      size = size - item_text(c, i).size() + (ends.back() - begin);
    }
    if (size > kChunk + kChunk / 16) return false;
    for (std::size_t k = 0; k < changed.size(); ++k) {
      const std::size_t i = changed[k].first, begin = k ? ends[k - 1] : 0;
      const std::string_view text = std::string_view(patched_).substr(begin, ends[k] - begin);
      const std::size_t at = i ? c.ends[i - 1] : 0, old_length = c.ends[i] - at;
      c.text.replace(at, old_length, text);
      for (std::size_t j = i; j < c.ends.size(); ++j)
        c.ends[j] = static_cast<std::uint32_t>(c.ends[j] - old_length + text.size());
    }
    return true;
  }
  std::vector<Chunk> finish() && {
    close();
    return std::move(chunks_);
  }

 private:
  void make_room() {
    if (open_.text.capacity() < kChunk) open_.text.reserve(kChunk + kChunk / 16);
  }
  void end_item() {
    open_.ends.push_back(static_cast<std::uint32_t>(open_.text.size()));
    if (open_.text.size() >= kChunk) close();
  }
  void close() {
    if (open_.ends.empty()) return;
    out_.chunk(open_.text);
    chunks_.push_back(std::move(open_));
    open_ = {};
  }

  Pieces& out_;
  const MemberKeys keys_;
  std::string scratch_, patched_;
  Chunk open_;
  std::vector<Chunk> chunks_;
};

// The next user item from `it` on (built-in ones are never written).
std::vector<Item>::const_iterator user_item(std::vector<Item>::const_iterator it,
                                            std::vector<Item>::const_iterator end) {
  while (it != end && it->builtin) ++it;
  return it;
}

// The texts of an item in the order ItemCopies keeps them; none for an absent one.
std::array<const std::string*, 6> item_texts(const Item& item) {
  static_assert(kItem.fields.size() == 9, "ItemCopies keeps every field of Item");
  return {&item.id, &item.name, &item.kind, &item.src, item.thumb ? &*item.thumb : nullptr,
          item.accent ? &*item.accent : nullptr};
}

}  // namespace

bool ItemCopies::equals(std::size_t i, const Item& item) const {
  const Record& r = records_[i];
  if (r.added != item.added || r.size != item.size || r.builtin != item.builtin) return false;
  const char* text = texts_.data() + r.at;
  const auto texts = item_texts(item);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string* s = texts[k];
    if ((s ? s->size() : kAbsent) != r.lengths[k]) return false;
    if (!s) continue;
    if (std::memcmp(text, s->data(), s->size()) != 0) return false;
    text += s->size();
  }
  return true;
}

void ItemCopies::set(std::size_t i, const Item& item) {
  if (i == records_.size())
    records_.emplace_back();
  else
    drop(records_[i]);
  Record& r = records_[i];
  r = {item.added, item.size, texts_.size(), {}, item.builtin};
  const auto texts = item_texts(item);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    r.lengths[k] = texts[k] ? static_cast<std::uint32_t>(texts[k]->size()) : kAbsent;
    if (texts[k]) texts_ += *texts[k];
  }
  // Once most of the texts are of copies made over, the rest are packed again.
  if (unused_ <= texts_.size() / 2 || texts_.size() < (1u << 20)) return;
  std::string packed;
  packed.reserve(texts_.size() - unused_);
  for (Record& rec : records_) {
    std::size_t n = 0;
    for (const auto length : rec.lengths) n += length == kAbsent ? 0 : length;
    packed.append(texts_, rec.at, n);
    rec.at = packed.size() - n;
  }
  texts_ = std::move(packed);
  unused_ = 0;
}

void ItemCopies::shrink(std::size_t n) {
  if (n >= records_.size()) return;
  for (std::size_t i = n; i < records_.size(); ++i) drop(records_[i]);
  records_.resize(n);
  if (n == 0) {
    texts_.clear();
    unused_ = 0;
  }
}

void ItemCopies::drop(const Record& r) {
  for (const auto length : r.lengths) unused_ += length == kAbsent ? 0 : length;
}

Json item_json(const Item& item) { return kItem.to_json(item); }

void serialize_item(const Item& item, std::string& out) { out += base::to_json(item_json(item)); }

std::string serialize_library(const std::vector<Item>& library) {
  LibraryText memo;
  update_library_text(memo, library);
  std::string text;
  write_library_text(memo, [&](std::string_view piece) { text.append(piece); });
  return text;
}

namespace {

// Where each user item stands in `library`.
void note_places(LibraryText& memo, const std::vector<Item>& library) {
  memo.places.clear();
  for (std::size_t i = 0; i < library.size(); ++i)
    if (!library[i].builtin) memo.places.push_back(i);
  memo.list_size = library.size();
}

// Brings the memo to `library` by comparing every user item.
bool compare_every_item(LibraryText& memo, const std::vector<Item>& library, const TextSink& sink) {
  const auto end = library.end();
  // Up to the first user item that is not the memo's item at its place, nothing changed.
  auto it = user_item(library.begin(), end);
  std::size_t at = 0;
  for (; it != end && at < memo.items.size() && memo.items.equals(at, *it); it = user_item(it + 1, end)) ++at;
  if (it == end && at == memo.items.size()) return false;

  // The chunks before that item are kept as they are, and so are the texts before it in its own.
  Pieces out(sink);
  ChunkMaker make(out);
  std::vector<Chunk> old = std::move(memo.chunks);
  std::size_t next = 0, first = 0;  // the old chunk that holds item `at`, and its first item
  for (; next < old.size() && first + old[next].ends.size() <= at; ++next) {
    first += old[next].ends.size();
    make.keep(std::move(old[next]));
  }
  std::size_t k = at - first;  // item `at` within the old chunk `next`
  for (std::size_t i = 0; next < old.size() && i < k; ++i) make.copy(old[next], i);

  while (it != end) {
    if (at == memo.items.size()) {
      memo.items.set(at, *it);
      make.write(*it);
    } else {
      const Chunk& c = old[next];
      if (k == 0) {
        // A chunk whose items are all the same is kept whole; otherwise the texts of those before
        // the first that changed are copied.
        std::size_t same = 0;
        auto run = it;
        for (; same < c.ends.size() && run != end && memo.items.equals(at + same, *run); run = user_item(run + 1, end))
          ++same;
        at += same;
        it = run;
        if (same == c.ends.size()) {
          make.keep(std::move(old[next++]));
          continue;
        }
        for (std::size_t i = 0; i < same; ++i) make.copy(c, i);
        k = same;
        if (it == end) break;
      }
      if (memo.items.equals(at, *it)) {
        make.copy(c, k);
      } else {
        memo.items.set(at, *it);
        make.write(*it);
      }
      if (++k == c.ends.size()) {
        ++next;
        k = 0;
      }
    }
    ++at;
    it = user_item(it + 1, end);
  }
  memo.items.shrink(at);
  memo.chunks = std::move(make).finish();
  out.finish();
  return true;
}

// Brings the memo to `library`, whose items are the memo's but for those at `marked` (in order):
// the chunks without a changed item are kept whole. None when that cannot tell: an item was made
// or unmade built-in.
std::optional<bool> compare_marked_items(LibraryText& memo, const std::vector<Item>& library,
                                         const std::vector<std::size_t>& marked, const TextSink& sink) {
  std::vector<std::pair<std::size_t, const Item*>> changed;  // by their place among the user items
  for (const std::size_t i : marked) {
    const auto place = std::lower_bound(memo.places.begin(), memo.places.end(), i);
    const bool was_user = place != memo.places.end() && *place == i;
    if (was_user == library[i].builtin) return std::nullopt;
    const auto k = static_cast<std::size_t>(place - memo.places.begin());
    if (was_user && !memo.items.equals(k, library[i])) changed.emplace_back(k, &library[i]);
  }
  if (changed.empty()) return false;

  Pieces out(sink);
  ChunkMaker make(out);
  std::vector<Chunk> old = std::move(memo.chunks);
  auto next = changed.begin();
  std::size_t first = 0;  // the place of the first item of chunk `c`
  std::vector<std::pair<std::size_t, const Item*>> in_chunk;  // by their places in the chunk
  for (auto& c : old) {
    const std::size_t n = c.ends.size();
    in_chunk.clear();
    for (auto it = next; it != changed.end() && it->first < first + n; ++it)
      in_chunk.emplace_back(it->first - first, it->second);
    if (in_chunk.empty()) {
      make.keep(std::move(c));
    } else if (make.patch(c, in_chunk)) {
      for (const auto& [i, item] : in_chunk) memo.items.set(first + i, *item);
      next += static_cast<std::ptrdiff_t>(in_chunk.size());
      make.keep(std::move(c));
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        if (next != changed.end() && next->first == first + i) {
          memo.items.set(first + i, *next->second);
          make.write(*next->second);
          ++next;
        } else {
          make.copy(c, i);
        }
      }
    }
    first += n;
  }
  memo.chunks = std::move(make).finish();
  out.finish();
  return true;
}

}  // namespace

bool update_library_text(LibraryText& memo, const std::vector<Item>& library, const TextSink& sink) {
  const bool changed = compare_every_item(memo, library, sink);
  note_places(memo, library);
  return changed;
}

bool update_library_text(LibraryText& memo, ItemList& library, const TextSink& sink) {
  const ItemList::Changes changes = library.take_changes();
  if (changes.from == library.size() && library.size() == memo.list_size)
    if (auto changed = compare_marked_items(memo, library, changes.marked, sink)) return *changed;
  return update_library_text(memo, library.items(), sink);
}

void write_library_text(const LibraryText& memo, const TextSink& sink) {
  Pieces out(sink);
  for (const auto& c : memo.chunks) out.chunk(c.text);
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
