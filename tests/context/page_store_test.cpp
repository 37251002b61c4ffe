/*
 * Tests the store that serves compressed pages, together with the builder that makes its tables.
 * Most tests build a table in memory from a list of source files, put a PageStore over it and
 * compare what comes back with the original bytes. Others damage the compressed streams, request
 * pages by URL path, check the policy hashes of scripts, or test the slot index and the folder
 * collector directly. A table stays in scope for as long as the store made from it is used.
 */
#include "context/page_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "pagestore/emit_source.h"
#include "pagestore/store_builder.h"
#include "test_support/temp_dir.h"

namespace {

using pagestore::SourceFile;

// The generator has a fixed seed, so every call with the same length returns the same bytes.
// Pseudo-random data hardly compresses, which keeps the stored stream long.
std::string noise(std::size_t n) {
  std::mt19937 rng(7);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// A store whose pages span more than one 4,096-byte staging buffer both compressed and not.
std::vector<SourceFile> fixture_files() {
  // Besides the two large pages, the set covers an empty page, CRLF line ends, a folder index and
  // a key with bytes outside ASCII.
  return {
      {"/index.html", "<!doctype html><title>root</title>\n"},
      {"/dock.html", "<!doctype html><title>dock</title>\n"},
      {"/a.js", "// one\r\n// two\r\n"},
      {"/sub/index.html", "<!doctype html><title>sub</title>\n"},
      {"/sub/b.css", "body{}\n"},
      {"/empty.txt", ""},
      {"/noise.bin", noise(20000)},
      {"/long.txt", std::string(300000, 'q')},
      {"/\xC3\xBC.html", "u"},
  };
}

// A fatal assertion cannot be used in a function that returns a value. A failed build is therefore
// recorded here and reported as null, and callers stop on null before they use the table.
std::unique_ptr<pagestore::InMemoryPageTable> make_table(const std::vector<SourceFile>& files) {
  auto built = pagestore::build_store(files);
  if (!built) {
    ADD_FAILURE() << built.error();
    return nullptr;
  }
  return std::make_unique<pagestore::InMemoryPageTable>(std::move(*built));
}

TEST(PageStore, FindsEveryStoredPageAndNothingElse) {
  const auto files = fixture_files();
  auto table = make_table(files);
  ASSERT_TRUE(table);
  const context::PageStore store(table->table());
  // Optional for correct results: the other tests look pages up without this call.
  store.prepare();
  for (const auto& f : files) {
    const auto page = store.find_page(f.path);
    ASSERT_TRUE(page) << f.path;
    EXPECT_EQ(*page, f.bytes) << f.path;
  }
  // Keys are compared byte for byte here. Case, a missing leading slash, an extra trailing slash
  // or a folder name is not forgiven; serve_page is what resolves folder paths.
  for (const char* missing :
       {"index.html", "/INDEX.html", "/index.html/", "/sub", "/sub/", "/", "", "/index.htm"}) {
    EXPECT_FALSE(store.find_page(missing)) << missing;
  }
  // The view is six bytes long: the five of a stored key and a zero byte. The lookup must use the
  // full length and not stop at the zero.
  EXPECT_FALSE(store.find_page(std::string_view("/a.js\0", 6)));
}

// Pages are kept once decompressed: many threads asking at once, and callers changing their
// copies, all get the stored bytes.
TEST(PageStore, KeptPagesStayWholeForEveryCallerAndThread) {
  const auto files = fixture_files();
  auto table = make_table(files);
  ASSERT_TRUE(table);
  const context::PageStore store(table->table());
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // No page has been requested before the threads start, so they also compete for the first
  // decompression. Eight threads, 20 rounds and 9 files make 1440 lookups.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int round = 0; round < 20; ++round)
        for (const auto& f : files) {
          auto page = store.find_page(f.path);
          // Mismatches are counted and checked once after the join, so the threads share nothing
          // of the test's own but this atomic counter.
          if (!page || *page != f.bytes) ++wrong;
          // Would spoil later rounds and other threads if the returned page shared its bytes with
          // the kept one.
          if (page) page->append("changed");
        }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  const context::PageStore copy = store;
  EXPECT_EQ(*copy.find_page("/long.txt"), std::string(300000, 'q'));
}

TEST(PageStore, EachPageYieldsEveryEntryCompressed) {
  const auto files = fixture_files();
  auto table = make_table(files);
  ASSERT_TRUE(table);
  const context::PageStore store(table->table());
  std::map<std::string, std::string> expected;
  for (const auto& f : files) expected[f.path] = f.bytes;

  std::map<std::string, std::string> seen;
  for (const auto& entry : store.each_page()) {
    // The second argument is the size of the compressed data and does not limit the output:
    // "/long.txt" gives 300,000 bytes from fewer than 1,000.
    const auto page = context::decompress(entry.data, entry.data.size());
    ASSERT_TRUE(page) << entry.path;
    seen[std::string(entry.path)] = *page;
  }
  EXPECT_EQ(seen, expected);
  // The map would hide an entry listed twice, so the number of entries is compared as well.
  EXPECT_EQ(store.each_page().size(), files.size());
  // The long page is really stored compressed.
  for (const auto& entry : store.each_page())
    if (entry.path == "/long.txt") {
      EXPECT_LT(entry.data.size(), 1000u);
    }
}

TEST(PageStore, CorruptStreamsGiveNothingAndServingFallsBack) {
  auto built = pagestore::build_store(fixture_files());
  ASSERT_TRUE(built) << built.error();
  // The entries are changed after the build, so the keys and the index remain valid and only
  // decompression can fail. Clearing "/empty.txt" matters because an empty page still has a stream
  // of its own; no bytes at all is not a valid stream.
  for (auto& e : built->entries) {
    if (e.path == "/long.txt") e.data.resize(e.data.size() / 2);  // cut short
    if (e.path == "/dock.html") e.data.push_back(0);              // stray byte after the end
    if (e.path == "/noise.bin") e.data.assign(e.data.size(), 0xff);
    if (e.path == "/empty.txt") e.data.clear();
  }
  pagestore::InMemoryPageTable table(std::move(*built));
  const context::PageStore store(table.table());
  for (const char* key : {"/long.txt", "/dock.html", "/noise.bin", "/empty.txt"})
    EXPECT_FALSE(store.find_page(key)) << key;
  EXPECT_TRUE(store.find_page("/index.html"));

  // A page that exists but cannot be decompressed is treated like a missing one, and the undamaged
  // root index is served in its place.
  const auto served = context::serve_page(store, "/dock.html");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->key, "/index.html");
}

TEST(PageStore, ServingFindsFolderIndexesAndKeysWithEscapes) {
  auto table = make_table(fixture_files());
  ASSERT_TRUE(table);
  const context::PageStore store(table->table());
  struct Case {
    const char* request;
    const char* key;
    std::string_view type;
  };
  // The key in each row shows how the path was resolved: a folder gets its index page, the query
  // is dropped, empty and "." segments vanish, and escapes are decoded before ".html" is added.
  // The last row shows that an empty page is served and not taken for a missing one.
  const Case cases[] = {
      {"/sub", "/sub/index.html", "text/html"},
      {"/sub/", "/sub/index.html", "text/html"},
      {"/sub/b.css?v=2", "/sub/b.css", "text/css"},
      {"/sub//./b.css", "/sub/b.css", "text/css"},
      {"/%C3%BC", "/\xC3\xBC.html", "text/html"},
      {"/empty.txt", "/empty.txt", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    const auto served = context::serve_page(store, c.request);
    ASSERT_TRUE(served) << c.request;
    EXPECT_EQ(served->key, c.key) << c.request;
    EXPECT_EQ(served->content_type, c.type) << c.request;
  }

  // A store without "/index.html" has nothing to fall back on.
  auto bare = make_table({{"/only.css", "x"}});
  ASSERT_TRUE(bare);
  EXPECT_FALSE(context::serve_page(context::PageStore(bare->table()), "/nope"));
}

TEST(PageStore, ScriptHashesCoverScriptsWithCrLfTakenAsLf) {
  auto table = make_table({
      {"/abc.js", "abc"},
      {"/crlf.js", "x\r\ny\r\n"},
      {"/lf.js", "x\ny\n"},
      {"/cr.js", "x\ry"},
      {"/style.css", "abc"},
      {"/page.html", "abc"},
  });
  ASSERT_TRUE(table);
  const context::PageStore store(table->table());
  const auto hashes = store.policy_hashes("/page.html");
  // Only the four ".js" files count; the style sheet and the page are left out although they hold
  // the same text as "/abc.js".
  ASSERT_EQ(hashes.size(), 4u);
  for (const auto& h : hashes) {
    EXPECT_EQ(h.kind, context::PolicyKind::script);
    // A quote and "sha256-" take 8 characters, the base64 form of 32 bytes takes 44, and the
    // closing quote makes 53.
    EXPECT_EQ(h.text.size(), 53u);
  }
  // The files in the order given, each hashed over its text.
  EXPECT_EQ(hashes[0].text, "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // Both texts become "x\ny\n" once CRLF is read as LF, so they must have the same hash.
  EXPECT_EQ(hashes[1].text, hashes[2].text);
  // A carriage return without a line feed is not converted, so this script must not hash like
  // "x\ny".
  EXPECT_NE(hashes[3].text, *pagestore::script_hash("x\ny"));
  // The hashes do not depend on the page asked for, not even on whether it is stored.
  EXPECT_EQ(store.policy_hashes("/not-stored").size(), 4u);
}

TEST(PageIndex, GivesEveryKeyASlotOfItsOwn) {
  for (const std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{6}, std::size_t{500}}) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i) keys.push_back("/f" + std::to_string(i * 7919) + ".js");
    auto index = pagestore::build_index(keys);
    ASSERT_TRUE(index) << index.error();
    // One displacement for every five keys, rounded up: 1 key needs 1, 6 keys need 2 and 500 need
    // 100.
    EXPECT_EQ(index->displacements.size(), (n + 4) / 5);
    ASSERT_EQ(index->slots.size(), n);
    // An entry in slots gives the position of the key that belongs there. Hashing that key has to
    // lead back to the same slot, and as there are as many slots as keys, none is left unused.
    for (std::size_t s = 0; s < n; ++s) {
      const auto slot =
          context::slot_of(keys[index->slots[s]], index->hash_key, index->displacements, n);
      EXPECT_EQ(slot, s) << keys[index->slots[s]];
    }
  }
  // Equal keys hash alike and cannot be given separate slots, so the build has to fail.
  const std::vector<std::string> twice = {"/a", "/b", "/a"};
  EXPECT_FALSE(pagestore::build_index(twice));
  EXPECT_FALSE(pagestore::build_store({{"a.js", "no leading slash"}}));

  // A table without pages is valid: lookups find nothing and the list of pages is empty.
  auto empty = make_table({});
  ASSERT_TRUE(empty);
  const context::PageStore store(empty->table());
  EXPECT_FALSE(store.find_page("/index.html"));
  EXPECT_TRUE(store.each_page().empty());
}

TEST(PageStoreTool, CollectsVisibleFilesSortedAndBuildsReproducibly) {
  namespace fs = std::filesystem;
  test_support::TempDir dir;
  auto write = [&](const fs::path& rel, const std::string& text) {
    fs::create_directories((dir.path() / rel).parent_path());
    std::ofstream(dir.path() / rel, std::ios::binary) << text;
  };
  write("z.html", "z");
  write("b/c.js", "c");
  write("b/a.css", "a");
  // A leading dot hides a file at any depth, and a hidden folder hides everything in it. None of
  // these three may appear among the keys.
  write(".hidden", "h");
  write(".git/config", "g");
  write("b/.swap.js", "s");
  write("deep/er/x y.txt", "xy");
  // Only files become keys, so an empty folder leaves no trace.
  fs::create_directories(dir.path() / "empty");

  auto files = pagestore::collect_folder(dir.path());
  ASSERT_TRUE(files) << files.error();
  std::vector<std::string> keys;
  for (const auto& f : *files) keys.push_back(f.path);
  // Sorted by the whole key, not in the order of writing, with forward slashes and a leading
  // slash. Spaces in names are kept.
  EXPECT_EQ(keys, (std::vector<std::string>{"/b/a.css", "/b/c.js", "/deep/er/x y.txt", "/z.html"}));
  EXPECT_EQ((*files)[2].bytes, "xy");

  auto first = pagestore::build_store(*files);
  auto second = pagestore::build_store(*files);
  ASSERT_TRUE(first && second);
  // Compares the generated source text of two separate builds, so any dependence on chance or on
  // addresses would show up here.
  EXPECT_EQ(pagestore::emit_source(*first, "ns::table", "t.h"),
            pagestore::emit_source(*second, "ns::table", "t.h"));

  EXPECT_FALSE(pagestore::collect_folder(dir.path() / "missing"));
  // A name may be qualified with "::", but each part must be an identifier. Empty parts, leading
  // digits and other characters are refused.
  EXPECT_TRUE(pagestore::valid_function_name("ui_page_table"));
  EXPECT_TRUE(pagestore::valid_function_name("a::b_2"));
  for (const char* bad : {"", "2x", "a::", "::a", "a-b", "a;b", "a b"})
    EXPECT_FALSE(pagestore::valid_function_name(bad)) << bad;
}

}  // namespace
