/*
 * Serves pages from an embedded table of Brotli-compressed entries. serve_page() turns a request
 * target into a key with request_key(), tries that key and its fallbacks through
 * PageStore::find_page(), and picks a content type by extension. find_page() decompresses an entry
 * on first use and answers later calls from the stored text. Each slot has its own once_flag, so
 * threads asking for different pages do not wait for each other.
 */
#include "context/page_store.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <mutex>

#include "base/unicode.h"

namespace context {
namespace {

constexpr std::size_t kStaging = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both digits have to be present and valid; otherwise the percent sign is copied as it is, so
    // "%2" and "%zz" stay unchanged while "%20" becomes a blank. The result is not decoded again:
    // "%252e" gives "%2e".
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 &&
        hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string_view extension_type(std::string_view ext) {
  struct Type {
    std::string_view ext, type;
  };
  static constexpr std::array<Type, 12> kTypes{{
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"webp", "image/webp"},
      {"woff2", "font/woff2"},
      {"mp3", "audio/mpeg"},
      {"wav", "audio/wav"},
  }};
  // Only the copy is lower-cased, so "PNG" finds "png". The type returned is a view of a literal
  // in the table and outlives both the copy and the argument.
  std::string lower(ext);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& t : kTypes)
    if (t.ext == lower) return t.type;
  return {};
}

// The extension of the last component, without its dot; empty when there is none.
std::string_view extension_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The dot is sought in the last component only, so "/v1.2/app" has no extension; a name that
  // ends in its dot has none either.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
  return name.substr(dot + 1);
}

// The path of a request target: origin form as is, absolute form without scheme and host.
std::string_view target_path(std::string_view target) {
  target = target.substr(0, target.find_first_of("?#"));
  if (const std::size_t scheme = target.find("://"); scheme != std::string_view::npos &&
                                                    target.find('/') > scheme) {
    const std::size_t path = target.find('/', scheme + 3);
    return path == std::string_view::npos ? std::string_view{} : target.substr(path);
  }
  return target;
}

}  // namespace

std::optional<std::string> decompress(std::span<const std::uint8_t> data, std::size_t capacity) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;
  std::string out;
  // A reservation only: the text may grow past `capacity`.
  out.reserve(capacity);
  std::array<std::uint8_t, kStaging> staging_out;
  std::size_t offset = 0;
  while (true) {
    // Input goes in by pieces of at most 4096 bytes, so 5000 bytes take two rounds, 4096 and 904.
    // The inner loop empties the staging buffer until the decoder has no more output for the
    // piece.
    const std::size_t chunk = std::min(kStaging, data.size() - offset);
    const std::uint8_t* next_in = data.data() + offset;
    std::size_t avail_in = chunk;
    BrotliDecoderResult r;
    do {
      std::uint8_t* next_out = staging_out.data();
      std::size_t avail_out = staging_out.size();
      r = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out,
                                        nullptr);
      out.append(reinterpret_cast<const char*>(staging_out.data()),
                 staging_out.size() - avail_out);
    } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    // Counts only the bytes the decoder took, which is how bytes after the end of the stream show
    // up in the check below.
    offset += chunk - avail_in;
    if (r == BROTLI_DECODER_RESULT_SUCCESS) {
      if (offset != data.size()) return std::nullopt;  // stray bytes after the stream
      return out;
    }
    if (r == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
    if (offset == data.size()) return std::nullopt;  // the stream is cut short
  }
}

// The pages decompressed so far, by slot. The store's pages are fixed, so this never grows past
// them.
struct PageStore::Decoded {
  // Both vectors get their full size here, since a once_flag can be neither copied nor moved and
  // the vector could not grow later.
  explicit Decoded(std::size_t n) : once(n), pages(n) {}
  std::vector<std::once_flag> once;
  std::vector<std::optional<std::string>> pages;
};

PageStore::PageStore(EmbeddedPageTable table)
    : table_(table), decoded_(std::make_shared<Decoded>(table.pages.entries.size())) {}

std::optional<std::string> PageStore::find_page(std::string_view key) const {
  const PageEntry* e = find_entry(table_.pages, key);
  if (!e) return std::nullopt;
  // The entry's index in the table also selects its flag and its stored text.
  const auto slot = static_cast<std::size_t>(e - table_.pages.entries.data());
  // A failed decompression is stored as an empty optional and not tried again. After call_once
  // returns, the slot no longer changes, so it can be read without a lock.
  std::call_once(decoded_->once[slot], [&] { decoded_->pages[slot] = decompress(e->data, e->data.size()); });
  return decoded_->pages[slot];
}

std::vector<PolicyHash> PageStore::policy_hashes(std::string_view page_key) const {
  std::vector<PolicyHash> out(table_.script_hashes.begin(), table_.script_hashes.end());
  // A page without hashes of its own still gets the shared script hashes.
  if (const PageHashes* own = find_entry(table_.page_hashes, page_key))
    out.insert(out.end(), own->hashes.begin(), own->hashes.end());
  return out;
}

std::string request_key(std::string_view request_target) {
  std::string_view path = target_path(request_target);
  if (path.ends_with('/')) path.remove_suffix(1);
  // Decoding comes before the split, so "%2F" parts components like a plain slash. Bytes that are
  // not valid UTF-8 are replaced here.
  std::string decoded = base::utf8_lossy(percent_decode(path));
  if (decoded.empty()) decoded = "index.html";

  std::string key;
  std::size_t start = 0;
  while (start <= decoded.size()) {
    std::size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    const std::string_view part = std::string_view(decoded).substr(start, end - start);
    // Empty and "." parts are dropped: "/ui//./app.js?x=1" gives "/ui/app.js". A ".." part is kept
    // like a name.
    if (!part.empty() && part != ".") {
      key += '/';
      key += part;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

std::string_view content_type_for(std::string_view path) {
  const std::string_view type = extension_type(extension_of(path));
  return type.empty() ? "application/octet-stream" : type;
}

std::optional<ServedPage> serve_page(const PageStore& store, std::string_view request_target) {
  const std::string key = request_key(request_target);
  // Tried in order: "/settings" looks for itself, "/settings.html", "/settings/index.html" and
  // then the start page. A page that does not decompress counts as absent, and the next candidate
  // is tried.
  const std::string candidates[] = {key, key + ".html", key + "/index.html", "/index.html"};
  for (const auto& candidate : candidates) {
    auto body = store.find_page(candidate);
    if (!body) continue;
    // An extension in the request decides the type, whichever candidate answered. "/settings" has
    // none, so "/settings.html" supplies text/html.
    const std::string_view requested = extension_of(key);
    const std::string_view type =
        requested.empty() ? content_type_for(candidate) : content_type_for(key);
    return ServedPage{candidate, std::move(*body), type};
  }
  return std::nullopt;
}

}  // namespace context
