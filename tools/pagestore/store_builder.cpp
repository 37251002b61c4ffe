/*
 * Turns a folder of files into a compressed page table in which each key has a slot of its own.
 * collect_folder reads the files into sorted keys, and build_store hands those keys to
 * build_index, which runs try_key with one hash key after another until every page fits. The pages
 * are then compressed in slot order, because an entry's position is its slot number and must agree
 * with the stored displacements. The same files and seed give the same layout. InMemoryPageTable
 * offers the result as a table directly, without generated source.
 */
#include "pagestore/store_builder.h"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <system_error>

#include "base/file.h"

namespace pagestore {
namespace fs = std::filesystem;
using base::err;

namespace {

// Decodes each sequence and then checks its value, since well-formed bytes can still spell a
// forbidden code point. The empty string passes.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xe0) == 0xc0) {
      len = 2;
      cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      len = 3;
      cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3f);
    }
    // Smallest value for each length, indexed by len, which is 2 to 4 here. It refuses overlong
    // forms: C0 AF decodes to 0x2f, below the 0x80 that two bytes must reach. Surrogates and
    // values above 0x10ffff are refused as well.
    const std::uint32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += len;
  }
  return true;
}

// Goes by the leading dot alone; file attributes are not looked at.
bool hidden(const fs::path& p) {
  const std::string name = p.filename().string();
  return !name.empty() && name[0] == '.';
}

// Advances the caller's state, so repeated calls walk through a fixed sequence. Each mixing step
// can be undone, so different states give different hash keys.
std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Places every bucket under one hash key, largest buckets first; false when a bucket finds no
// pair that puts all its keys into free slots.
bool try_key(std::span<const std::string> keys, std::uint64_t hash_key, PageIndex& out) {
  const std::size_t n = keys.size();
  // Five keys per bucket on average, rounded up: 11 keys give 3 buckets.
  const std::size_t pairs = (n + 4) / 5;
  std::vector<context::SlotHashes> hashes(n);
  std::vector<std::vector<std::size_t>> buckets(pairs);
  for (std::size_t i = 0; i < n; ++i) {
    hashes[i] = context::slot_hashes(keys[i], hash_key);
    buckets[hashes[i].g % pairs].push_back(i);
  }
  std::vector<std::size_t> order(pairs);
  std::iota(order.begin(), order.end(), 0);
  // Large buckets need several free slots at once, so they go while most are free. The stable sort
  // keeps equal sizes in index order, which makes the result the same with every standard library.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  std::vector<std::size_t> slots(n, kFree);
  std::vector<context::Displacement> displacements(pairs);
  std::vector<std::size_t> trial;
  // Both displacements run from 0 to n - 1, so a bucket gets at most n * n attempts.
  const auto limit = static_cast<std::uint32_t>(std::min<std::size_t>(n, 0xffffffffu));
  for (const std::size_t b : order) {
    const auto& bucket = buckets[b];
    if (bucket.empty()) break;  // sorted: the rest are empty too
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < limit && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < limit && !placed; ++d2) {
        trial.clear();
        bool fits = true;
        for (const std::size_t i : bucket) {
          const std::size_t s = context::displaced_slot(hashes[i], {d1, d2}, n);
          // Slots are claimed only once the whole bucket fits, so trial is needed to catch two
          // keys of this bucket landing on the same slot.
          if (slots[s] != kFree || std::find(trial.begin(), trial.end(), s) != trial.end()) {
            fits = false;
            break;
          }
          trial.push_back(s);
        }
        if (!fits) continue;
        for (std::size_t k = 0; k < bucket.size(); ++k) slots[trial[k]] = bucket[k];
        displacements[b] = {d1, d2};
        placed = true;
      }
    }
    if (!placed) return false;
  }
  // Written only on success, so build_index can pass the same object to the next attempt. By now n
  // keys fill n slots and no kFree is left.
  out.hash_key = hash_key;
  out.displacements = std::move(displacements);
  out.slots = std::move(slots);
  return true;
}

}  // namespace

base::Result<std::vector<SourceFile>> collect_folder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return err("not a folder: " + folder.string());
  std::vector<SourceFile> files;
  fs::recursive_directory_iterator it(folder, ec), end;
  if (ec) return err("cannot list " + folder.string() + ": " + ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) return err("cannot list " + folder.string() + ": " + ec.message());
    const fs::path& p = it->path();
    if (hidden(p)) {
      // Skipping the entry alone would still descend into the folder and pick up the files inside.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    // For a folder "web", the file "web/css/a.css" gets the key "/css/a.css" on every platform.
    const std::string rel = p.lexically_relative(folder).generic_string();
    if (!valid_utf8(rel)) return err("file name is not UTF-8: " + p.string());
    auto bytes = base::read_file(p);
    if (!bytes) return err(bytes.error());
    files.push_back({"/" + rel, std::move(*bytes)});
  }
  // A failed increment turns the iterator into the end, so its error leaves the loop and is caught
  // here.
  if (ec) return err("cannot list " + folder.string() + ": " + ec.message());
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return files;
}

base::Result<PageIndex> build_index(std::span<const std::string> keys, const IndexSearch& search) {
  // Equal keys hash alike under every hash key, so the search would use up all its attempts before
  // failing.
  if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size())
    return err("duplicate page key");
  PageIndex index;
  if (keys.empty()) return index;
  std::uint64_t state = search.seed;
  for (std::size_t tried = 0; tried < search.max_keys; ++tried) {
    if (try_key(keys, splitmix64(state), index)) return index;
  }
  return err("no hash key among " + std::to_string(search.max_keys) + " gives " +
             std::to_string(keys.size()) + " pages a slot each");
}

base::Result<std::string> script_hash(std::string_view text) {
  // A repeated call returns 1, which is not a failure; only negative values are.
  if (sodium_init() < 0) return err("libsodium failed to start");
  std::string normal;
  normal.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Drops a CR only when an LF follows: "a\r\nb\rc" becomes "a\nb\rc".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    normal += text[i];
  }
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(normal.data()), normal.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

base::Result<std::vector<std::uint8_t>> compress(std::string_view bytes) {
  // Brotli returns 0 when the bound does not fit in size_t, hence the fallback. size goes in as
  // the buffer's capacity and comes back as the length written.
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;
  std::vector<std::uint8_t> out(size);
  if (!BrotliEncoderCompress(9, 22, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             out.data()))
    return err("brotli failed to compress " + std::to_string(bytes.size()) + " bytes");
  out.resize(size);
  return out;
}

base::Result<BuiltStore> build_store(const std::vector<SourceFile>& files,
                                     const IndexSearch& search) {
  std::vector<std::string> keys;
  keys.reserve(files.size());
  for (const auto& f : files) {
    // Callers may pass files that did not come from collect_folder. "/" alone, "a.html" and
    // "/dir/" are all refused.
    if (f.path.size() < 2 || f.path[0] != '/' || f.path.back() == '/')
      return err("bad page key `" + f.path + "`");
    keys.push_back(f.path);
  }
  auto index = build_index(keys, search);
  if (!index) return err(index.error());

  BuiltStore store;
  store.hash_key = index->hash_key;
  store.displacements = index->displacements;
  // slots maps slot to file, so appending in this order puts each page at its slot: slots {2, 0,
  // 1} stores files 2, 0, 1.
  for (const std::size_t i : index->slots) {
    auto data = compress(files[i].bytes);
    if (!data) return err(files[i].path + ": " + data.error());
    store.entries.push_back({files[i].path, std::move(*data)});
  }
  for (const auto& f : files) {
    if (!f.path.ends_with(".js")) continue;
    // Hashes the original text, not the compressed data.
    auto h = script_hash(f.bytes);
    if (!h) return err(h.error());
    store.script_hashes.push_back(std::move(*h));
  }
  return store;
}

// Both lists are filled before table_ is set, because table_ refers into them and a later
// push_back could move their elements.
InMemoryPageTable::InMemoryPageTable(BuiltStore store) : store_(std::move(store)) {
  for (const auto& e : store_.entries) entries_.push_back({e.path, e.data});
  for (const auto& h : store_.script_hashes) hashes_.push_back({context::PolicyKind::script, h});
  table_.pages = {store_.hash_key, store_.displacements, entries_};
  table_.script_hashes = hashes_;
}

}  // namespace pagestore
