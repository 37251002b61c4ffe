// The system's own pages as the executable carries them.
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "context/page_store.h"
#include "fixture_page_table.h"
#include "ui_page_table.h"

namespace {
namespace fs = std::filesystem;

// Every visible file below `folder`, read straight from disk, by store key.
std::map<std::string, std::string> files_below(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    // Dot files are left out, and a dot folder is not entered either, so nothing below it gets a
    // key.
    if (it->path().filename().string().starts_with(".")) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    // Binary mode keeps CR LF pairs as they are, since the result is compared byte for byte with
    // the stored page.
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The generic form uses "/" on Windows too, which gives keys such as "/scenes/sakura.html".
    files["/" + it->path().lexically_relative(folder).generic_string()] = text.str();
  }
  return files;
}

// Builds the quoted 'sha256-...' source that a Content-Security-Policy header uses for a script. A
// CR goes when an LF follows it. The search restarts from the beginning each time, so CR CR LF
// also shrinks to a single LF, while a CR with no LF after it stays and is hashed.
std::string sha256_source(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char b64[64];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

// Compares store and folder in both directions, then the script hashes. An ASSERT in here leaves
// only this helper, so the calling test goes on with its next line.
void expect_store_holds(const context::PageStore& store, const fs::path& folder) {
  const auto files = files_below(folder);
  ASSERT_FALSE(files.empty());
  for (const auto& [key, bytes] : files) {
    const auto page = store.find_page(key);
    ASSERT_TRUE(page) << key;
    EXPECT_EQ(*page, bytes) << key;
  }
  // The loop above would miss a stored page that has no file on disk. Collecting all entries and
  // comparing whole maps catches it, and this also unpacks the entries directly instead of through
  // find_page.
  std::map<std::string, std::string> stored;
  for (const auto& entry : store.each_page())
    stored[std::string(entry.path)] = *context::decompress(entry.data, entry.data.size());
  EXPECT_EQ(stored, files);

  std::set<std::string> expected_hashes, hashes;
  std::size_t scripts = 0;
  for (const auto& [key, bytes] : files) {
    if (!key.ends_with(".js")) continue;
    ++scripts;
    expected_hashes.insert(sha256_source(bytes));
  }
  // The list is the same for whichever page is asked, even one that is not stored: it holds the
  // hashes of all scripts.
  for (const char* page : {"/index.html", "/scenes/sakura.html", "/not-stored"}) {
    const auto list = store.policy_hashes(page);
    // The count is checked apart from the set, because a set would hide a hash listed twice, and
    // two scripts with equal bytes share one hash.
    EXPECT_EQ(list.size(), scripts) << page;
    hashes.clear();
    for (const auto& h : list) {
      // 53 is 8 characters for the opening quote and "sha256-", 44 for the base64 of 32 bytes, and
      // 1 for the closing quote.
      EXPECT_EQ(h.text.size(), 53u);
      hashes.insert(std::string(h.text));
    }
    EXPECT_EQ(hashes, expected_hashes) << page;
  }
}

TEST(UiPages, TheStoreHoldsEveryFileOfTheFolder) {
  expect_store_holds(context::PageStore(ui_page_table()), QB_UI_DIR);
}

// Names with spaces, non-ASCII letters and "%", a CR LF script and hidden files, through the
// same build step and a namespaced accessor.
TEST(UiPages, AnyFolderEmbedsTheSameWay) {
  const context::PageStore store(fixture::page_table());
  expect_store_holds(store, QB_FIXTURE_DIR);
  EXPECT_FALSE(store.find_page("/.hidden"));
  // "%25" decodes to a single "%", and the unescaped space passes through unchanged.
  EXPECT_EQ(context::serve_page(store, "/deep/100%25 done.txt")->key, "/deep/100% done.txt");
}

// Styles and scripts are kept in separate lists, so their order relative to each other is not
// recorded.
struct Loaded {
  std::vector<std::string> styles;
  std::vector<std::string> scripts;
};

// Returns the value of the first matching attribute, or an empty string both when it is absent and
// when its value is empty. The whitespace required before the name keeps "src" from matching
// inside "data-src".
std::string attribute(const std::string& tag, const std::string& name) {
  const std::regex re("\\s" + name + "\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))",
                      std::regex::icase);
  std::smatch m;
  if (!std::regex_search(tag, m, re)) return {};
  // Group 2 is a double-quoted value, 3 a single-quoted one and 4 an unquoted one; at most one of
  // them takes part in a match.
  return m[2].matched ? m[2].str() : m[3].matched ? m[3].str() : m[4].str();
}

// The style sheets and scripts a page names, in document order, as written.
Loaded loads_of(const std::string& html) {
  Loaded out;
  const std::regex tag_re("<(script|link)\\b[^>]*>", std::regex::icase);
  const std::sregex_iterator end;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag_re); it != end; ++it) {
    const std::string tag = it->str();
    const std::string kind = (*it)[1].str();
    if (kind == "script" || kind == "SCRIPT") {
      // An inline script has no src and names no file, so it is skipped.
      if (const auto src = attribute(tag, "src"); !src.empty()) out.scripts.push_back(src);
    } else if (attribute(tag, "rel") == "stylesheet") {
      out.styles.push_back(attribute(tag, "href"));
    }
  }
  return out;
}

// The store key a relative URL names from the page `page_key`; empty for any other URL.
std::string resolve(const std::string& page_key, std::string url) {
  url = url.substr(0, url.find_first_of("?#"));
  if (url.empty() || url.find(':') != std::string::npos || url.starts_with("/")) return {};
  std::vector<std::string> parts;
  // Takes the folder part of the page key: "/scenes/sakura.html" gives "scenes/", and
  // "/index.html" gives an empty string, hence no parts.
  std::stringstream folder(page_key.substr(1, page_key.rfind('/')));
  for (std::string p; std::getline(folder, p, '/');)
    if (!p.empty()) parts.push_back(p);
  std::stringstream rel(url);
  for (std::string p; std::getline(rel, p, '/');) {
    // Going up past the root gives the empty result, which expect_stored reports. From
    // "/scenes/a.html", "../lib/b.js" removes "scenes" and ends as "/lib/b.js".
    if (p == "..") {
      if (parts.empty()) return {};
      parts.pop_back();
    } else if (!p.empty() && p != ".") {
      parts.push_back(p);
    }
  }
  std::string key;
  for (const auto& p : parts) key += "/" + p;
  return key;
}

// `url`, named by the stored file `key`, is a relative URL of a stored file.
void expect_stored(const context::PageStore& store, const std::string& key, const char* names, const std::string& url) {
  const std::string target = resolve(key, url);
  EXPECT_FALSE(target.empty()) << key << names << url << ", which is no relative URL";
  EXPECT_TRUE(store.find_page(target)) << key << names << url << ", which is not stored";
}

TEST(UiPages, EveryScriptAndStyleSheetAPageNamesIsStored) {
  const context::PageStore store(ui_page_table());
  int pages = 0;
  for (const auto& entry : store.each_page()) {
    if (!entry.path.ends_with(".html")) continue;
    ++pages;
    const std::string key(entry.path);
    const Loaded loaded = loads_of(*store.find_page(key));
    std::vector<std::string> urls = loaded.styles;
    urls.insert(urls.end(), loaded.scripts.begin(), loaded.scripts.end());
    for (const auto& url : urls) expect_stored(store, key, " names ", url);
  }
  // The count keeps the loop from passing on too few pages. It equals the 15 rows of
  // EachWindowPageLoadsItsFilesInOrder, so a new page needs both a new number here and a row
  // there.
  EXPECT_EQ(pages, 15);
}

// The modules a script imports, as written.
std::vector<std::string> imports_of(const std::string& js) {
  std::vector<std::string> out;
  // Matches import statements that begin a line, with or without "from". The names in between may
  // span several lines, since only quotes and semicolons end them. A call such as import("./x.js")
  // does not match, because whitespace must follow the word.
  const std::regex re(R"((?:^|\n)\s*import\s+(?:[^;'"]*?\bfrom\s+)?['"]([^'"]+)['"])");
  const std::sregex_iterator end;
  for (auto it = std::sregex_iterator(js.begin(), js.end(), re); it != end; ++it) out.push_back((*it)[1].str());
  return out;
}

// A module that names a missing file leaves its whole page without scripts.
TEST(UiPages, EveryModuleAScriptImportsIsStored) {
  const context::PageStore store(ui_page_table());
  std::size_t imports = 0;
  for (const auto& entry : store.each_page()) {
    if (!entry.path.ends_with(".js")) continue;
    const std::string key(entry.path);
    for (const auto& url : imports_of(*store.find_page(key))) {
      ++imports;
      expect_stored(store, key, " imports ", url);
    }
  }
  // Guards against an empty success: if the pattern stopped matching, the loop above would check
  // nothing and still pass.
  EXPECT_GT(imports, 50u);
}

TEST(UiPages, EachWindowPageLoadsItsFilesInOrder) {
  const context::PageStore store(ui_page_table());
  using List = std::vector<std::string>;
  // The lists are compared as vectors, so a changed order fails too. For style sheets it matters,
  // as a later rule wins over an earlier one of equal weight.
  struct Case {
    const char* page;
    List styles;
    List scripts;
  };
  const Case cases[] = {
      {"/index.html", {"app.css"}, {"app.js"}},
      {"/isla.html", {"lib/overlay.css", "isla.css"}, {"isla.js"}},
      {"/dock.html", {"lib/overlay.css", "dock.css"}, {"dock.js"}},
      {"/menubar.html", {"lib/overlay.css", "menubar.css"}, {"menubar.js"}},
      {"/control.html", {"lib/overlay.css", "control.css"}, {"control.js"}},
      {"/spot.html", {"lib/overlay.css", "spot.css"}, {"spot.js"}},
      {"/start.html", {"lib/overlay.css", "start.css"}, {"start.js"}},
      {"/wall.html", {"widgets.css"}, {"wall.js"}},
      {"/widgets_edit.html", {"widgets.css", "widgets_edit.css"}, {"widgets_edit.js"}},
      {"/scenes/aurora.html", {}, {"tovask-scene.js"}},
      {"/scenes/ciudad.html", {}, {"tovask-scene.js"}},
      {"/scenes/espada.html", {}, {"tovask-scene.js"}},
      {"/scenes/estrellas.html", {}, {"tovask-scene.js"}},
      {"/scenes/sakura.html", {}, {"tovask-scene.js"}},
      {"/scenes/seda.html", {}, {"tovask-scene.js"}},
  };
  for (const auto& c : cases) {
    const auto html = store.find_page(c.page);
    ASSERT_TRUE(html) << c.page;
    const Loaded loaded = loads_of(*html);
    EXPECT_EQ(loaded.styles, c.styles) << c.page;
    EXPECT_EQ(loaded.scripts, c.scripts) << c.page;
  }
  // Counts stored files of every kind, so adding or removing a single one in the folder changes
  // this number.
  EXPECT_EQ(store.each_page().size(), 135u);
}

// The pages the hot key and the dock open preload their whole module graph, so it arrives in one
// wave: a module missing from the list is fetched only once its importer has been read, and one
// that no module imports is fetched for nothing.
TEST(UiPages, TheLauncherAndTheStartPanelPreloadEveryModuleTheyImport) {
  const context::PageStore store(ui_page_table());
  for (const char* page : {"/spot.html", "/start.html"}) {
    const std::string html = *store.find_page(page);
    std::set<std::string> preloaded;
    const std::regex tag_re("<link\\b[^>]*>", std::regex::icase);
    const std::sregex_iterator end;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), tag_re); it != end; ++it)
      if (attribute(it->str(), "rel") == "modulepreload") preloaded.insert(resolve(page, attribute(it->str(), "href")));

    std::set<std::string> graph;
    std::vector<std::string> todo;
    // The walk starts from the page's own scripts and they enter the graph, so they need a preload
    // link as well as the modules they import.
    for (const auto& src : loads_of(html).scripts) todo.push_back(resolve(page, src));
    while (!todo.empty()) {
      const std::string key = todo.back();
      todo.pop_back();
      // A key already seen is not expanded again, which ends the walk when modules import each
      // other.
      if (!graph.insert(key).second) continue;
      const auto js = store.find_page(key);
      ASSERT_TRUE(js) << page << " loads " << key << ", which is not stored";
      // An import is relative to the module that contains it, not to the page.
      for (const auto& url : imports_of(*js)) todo.push_back(resolve(key, url));
    }
    EXPECT_EQ(preloaded, graph) << page;
  }
}

}  // namespace
