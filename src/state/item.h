// One wallpaper of the library, its JSON forms and the reading of library.json.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace state {

using base::Json;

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
// same text as writing their item_json indented, built directly.
std::string serialize_library(const std::vector<Item>& library);
// The same text handed to `sink` in pieces of some hundred KiB, in order, without holding it
// whole; the first error of the sink, which is then given nothing more.
base::Status write_library(const std::vector<Item>& library, const std::function<base::Status(std::string_view)>& sink);
// A digest of what serialize_library writes (the user's items), to tell whether the file on disk
// still holds the library without writing the text.
std::uint64_t library_digest(const std::vector<Item>& library);
// The whole text of library.json. Any fault anywhere makes the whole file invalid.
base::Result<std::vector<Item>> read_library(std::string_view text);

}  // namespace state
