// One wallpaper of the library, its JSON forms and the reading of library.json.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace state {

using base::Json;

class ItemList;

struct Item {
  std::string id;
  std::string name;
  std::string kind;  // "video", "image" or "scene"
  std::string src;   // "scenes/<page>" for a built-in scene, else the full path of the copied file
  std::optional<std::string> thumb;
  bool builtin = false;
  std::uint64_t added = 0;  // seconds since 1970
  std::optional<std::string> accent;
  std::uint64_t size = 0;  // bytes

  bool operator==(const Item&) const = default;
};

Json item_json(const Item& item);
// Appends the compact form of the item.
void serialize_item(const Item& item, std::string& out);

// library.json's text: the user's items (never the built-in ones) in the indented form, the
// same text as writing their item_json indented, made by the writer that save_state uses.
std::string serialize_library(const std::vector<Item>& library);

// Copies of the user items, packed for comparing: the numbers and the lengths of the texts of
// each in one small record, and all their texts one after another in one string, so that comparing
// a whole library reads little memory and reads it in order.
class ItemCopies {
 public:
  std::size_t size() const { return records_.size(); }
  // Whether copy `i` is `item`, every field the same.
  bool equals(std::size_t i, const Item& item) const;
  // Makes copy `i` (or a new last one, for `i` == size()) a copy of `item`.
  void set(std::size_t i, const Item& item);
  // Keeps the first `n` copies.
  void shrink(std::size_t n);

 private:
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFF;  // the length of an optional text that is absent
  struct Record {
    std::uint64_t added = 0, size = 0;
    std::size_t at = 0;           // where the texts begin in texts_
    std::uint32_t lengths[6]{};   // id, name, kind, src, thumb, accent
    bool builtin = false;
  };
  void drop(const Record& r);
  std::vector<Record> records_;
  std::string texts_;
  std::size_t unused_ = 0;  // bytes of texts_ that no record refers to any more
};

// library.json's text as the last save made it, in chunks of the texts of consecutive items, so
// that the next text keeps every chunk whose items are all the same and the file gets each chunk
// as it is, without a copy.
struct LibraryText {
  struct Chunk {
    std::string text;                 // each item's text after the ",\n  " that comes before it
    std::vector<std::uint32_t> ends;  // where each item's text ends in `text`
  };
  ItemCopies items;  // the user's items, in order
  std::vector<Chunk> chunks;
  // Where each user item stood in the list the text was made from, and that list's length.
  std::vector<std::size_t> places;
  std::size_t list_size = 0;
};
// Gets the text in pieces, each of which stays as it is until the memo is next brought up to date.
using TextSink = std::function<void(std::string_view)>;
// Brings `memo` to the user's items of `library`: an item equal to the one at its place keeps its
// text, the others are written anew. False when the items were the same already, and `memo` is
// left as it was. Otherwise `sink`, when given, gets the new text of the file (serialize_library's)
// in order, in pieces as it is made.
bool update_library_text(LibraryText& memo, const std::vector<Item>& library, const TextSink& sink = {});
// The same for a list that notes its changes: while its length is the same and no item was made
// or unmade built-in, only the items it marked are compared; its note starts afresh.
bool update_library_text(LibraryText& memo, ItemList& library, const TextSink& sink = {});
// Hands the whole text of the memo's items to `sink`, in pieces.
void write_library_text(const LibraryText& memo, const TextSink& sink);
// The whole text of library.json. Any fault anywhere makes the whole file invalid.
base::Result<std::vector<Item>> read_library(std::string_view text);

}  // namespace state
