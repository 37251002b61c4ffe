// The page store: finds embedded pages by key and decompresses them, and the rules by which the
// shell turns a request on its page scheme into a store key and an answer.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/page_table.h"

namespace context {

// Read-only view of an EmbeddedPageTable. Lookups may run on any thread; copies of a store share
// the pages it has decompressed.
class PageStore {
 public:
  explicit PageStore(EmbeddedPageTable table);

  // Nothing to do: the tables are ready when the executable is loaded.
  void prepare() const {}

  // The page stored under `key` ("/index.html"); nothing when the key is not stored or its
  // stream does not decode. Each page is decompressed once, when it is first asked for, and kept.
  std::optional<std::string> find_page(std::string_view key) const;

  // Every entry in slot order, still compressed.
  std::span<const PageEntry> each_page() const { return table_.pages.entries; }

  // The script hashes, then the hashes of the page `page_key` alone.
  std::vector<PolicyHash> policy_hashes(std::string_view page_key) const;

  const EmbeddedPageTable& table() const { return table_; }

 private:
  struct Decoded;

  EmbeddedPageTable table_;
  std::shared_ptr<Decoded> decoded_;
};

// The brotli stream `data` decoded whole; nothing when it is corrupt, cut short or followed by
// stray bytes. `capacity` is the output buffer's starting size.
std::optional<std::string> decompress(std::span<const std::uint8_t> data, std::size_t capacity);

// The store key a request target names: query and fragment cut, one trailing "/" dropped,
// percent-decoded (bytes that are no valid UTF-8 become U+FFFD), "" taken as "index.html",
// empty and "." components left out.
std::string request_key(std::string_view request_target);

// The content type for a path's extension; "application/octet-stream" for others.
std::string_view content_type_for(std::string_view path);

struct ServedPage {
  std::string key;                // the key that was found
  std::string body;               // the page bytes
  std::string_view content_type;  // static text
};

// Answers a request on the page scheme: the key, then key + ".html", then key + "/index.html",
// then "/index.html". The content type comes from the requested path's extension, or, when it
// has none, from the page that was found. Nothing only when even "/index.html" is missing.
std::optional<ServedPage> serve_page(const PageStore& store, std::string_view request_target);

}  // namespace context
