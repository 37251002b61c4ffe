// The embedded page table: read-only data compiled into the executable by qb_pagestore. The
// record only refers to the static tables; it never owns or changes them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "context/page_index.h"

namespace context {

enum class PolicyKind { script, style };

// One hash source of a content-security policy: "'sha256-<Base64 of the digest>'".
struct PolicyHash {
  PolicyKind kind = PolicyKind::script;
  std::string_view text;
};

// One stored file: its key ("/scenes/sakura.html") and the file as one brotli stream.
struct PageEntry {
  std::string_view path;
  std::span<const std::uint8_t> data;
};

// The policy hashes that belong to one page alone.
struct PageHashes {
  std::string_view path;
  std::span<const PolicyHash> hashes;
};

// A static perfect-hash map: entries laid out in slot order.
template <class Entry>
struct PerfectHashMap {
  std::uint64_t hash_key = 0;
  std::span<const Displacement> displacements;
  std::span<const Entry> entries;
};

// The entry stored under `key`, compared byte for byte; nullptr when there is none.
template <class Entry>
const Entry* find_entry(const PerfectHashMap<Entry>& map, std::string_view key) {
  const auto slot = slot_of(key, map.hash_key, map.displacements, map.entries.size());
  if (!slot) return nullptr;
  const Entry& e = map.entries[*slot];
  return e.path == key ? &e : nullptr;
}

struct EmbeddedPageTable {
  PerfectHashMap<PageEntry> pages;
  std::span<const PolicyHash> script_hashes;  // every ".js" file, in build order
  PerfectHashMap<PageHashes> page_hashes;
};

}  // namespace context
