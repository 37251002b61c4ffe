// Builds an embedded page store from files: compresses each file, hashes the scripts and lays
// the files out in a perfect-hash index. Used by qb_pagestore and by tests that need a store
// made in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "context/page_table.h"

namespace pagestore {

struct SourceFile {
  std::string path;   // store key: "/" + path below the folder, "/" between names
  std::string bytes;  // the file as it is on disk
};

// Every non-hidden regular file below `folder` (at any depth; hidden folders are skipped whole),
// sorted by key so that a build does not depend on the order the file system lists them in.
base::Result<std::vector<SourceFile>> collect_folder(const std::filesystem::path& folder);

struct IndexSearch {
  std::uint64_t seed = 0x5142'5041'4745'5331ULL;  // first of the hash keys tried
  std::size_t max_keys = 100000;                   // keys tried before giving up
};

struct PageIndex {
  std::uint64_t hash_key = 0;
  std::vector<context::Displacement> displacements;  // one pair per five keys, rounded up
  std::vector<std::size_t> slots;                    // slots[s] = index of the key in slot s
};

// Searches, deterministically, for a hash key and displacement pairs that give every key a slot
// of its own. Fails for duplicate keys or when no hash key within the bound serves.
base::Result<PageIndex> build_index(std::span<const std::string> keys,
                                    const IndexSearch& search = {});

// "'sha256-...'" over `text` with every CR LF taken as LF.
base::Result<std::string> script_hash(std::string_view text);

// One brotli stream, quality 9, 22-bit window.
base::Result<std::vector<std::uint8_t>> compress(std::string_view bytes);

struct BuiltPage {
  std::string path;
  std::vector<std::uint8_t> data;  // compressed
};

struct BuiltStore {
  std::uint64_t hash_key = 0;
  std::vector<context::Displacement> displacements;
  std::vector<BuiltPage> entries;          // in slot order
  std::vector<std::string> script_hashes;  // the ".js" files, in the order of `files`
};

base::Result<BuiltStore> build_store(const std::vector<SourceFile>& files,
                                     const IndexSearch& search = {});

// An EmbeddedPageTable over a store held in memory. It owns the store, so it cannot be copied
// or moved: the table refers into it.
class InMemoryPageTable {
 public:
  explicit InMemoryPageTable(BuiltStore store);
  InMemoryPageTable(const InMemoryPageTable&) = delete;
  InMemoryPageTable& operator=(const InMemoryPageTable&) = delete;

  const context::EmbeddedPageTable& table() const { return table_; }

 private:
  BuiltStore store_;
  std::vector<context::PageEntry> entries_;
  std::vector<context::PolicyHash> hashes_;
  context::EmbeddedPageTable table_;
};

}  // namespace pagestore
