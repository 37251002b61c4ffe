/*
 * Checks how a request target turns into a page: the key it is normalised to, the stored page that
 * key selects and the content type it is served with. The first test takes the whole path over the
 * embedded pages, so its expectations depend on which files that table holds. The other two call
 * request_key and content_type_for alone on made-up paths and need no store.
 */
#include <gtest/gtest.h>

#include "context/page_store.h"
#include "ui_page_table.h"

namespace {

TEST(Serving, RequestsOfThePagesFindTheirKeys) {
  const context::PageStore store(ui_page_table());
  struct Case {
    const char* request;
    const char* key;
    std::string_view type;
  };
  // "/dock" finds its page by gaining ".html", and "/App.js" misses because keys are
  // case-sensitive. A miss without an extension, such as "/nope", comes as text/html, although
  // content_type_for gives application/octet-stream for such a path.
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/scenes/sakura.html?thumb=1", "/scenes/sakura.html", "text/html"},
      {"/scenes/tovask-scene.js", "/scenes/tovask-scene.js", "text/javascript"},
      {"/app.css#top", "/app.css", "text/css"},
      {"/dock", "/dock.html", "text/html"},
      {"/isla.html/", "/isla.html", "text/html"},
      {"/widgets%5Fedit.html", "/widgets_edit.html", "text/html"},
      {"/wall.html?a=/b#c?d", "/wall.html", "text/html"},
      {"http://127.0.0.1:4070/spot.html?x", "/spot.html", "text/html"},
      // Whatever is not stored gets the main page, typed by the extension that was asked for.
      {"/scenes", "/index.html", "text/html"},
      {"/App.js", "/index.html", "text/javascript"},
      {"/nope", "/index.html", "text/html"},
      {"/scenes/../dock.html", "/index.html", "text/html"},
      {"/%FF", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    const auto served = context::serve_page(store, c.request);
    ASSERT_TRUE(served) << c.request;
    EXPECT_EQ(served->key, c.key) << c.request;
    EXPECT_EQ(served->content_type, c.type) << c.request;
    EXPECT_EQ(served->body, *store.find_page(c.key)) << c.request;
  }
}

TEST(Serving, RequestKeysAreDecodedAndNormalised) {
  struct Case {
    const char* request;
    const char* key;
  };
  // Escapes are decoded once and malformed ones stay as written. Empty and "." segments and a
  // trailing slash drop out. In the ED A0 80 row a surrogate is encoded, which UTF-8 forbids, so
  // its three bytes are replaced one by one.
  const Case cases[] = {
      {"/a%2Fb", "/a/b"},
      {"/a//b/./c/", "/a/b/c"},
      {"//", "/"},
      {"/%E2%82%AC.html", "/\xE2\x82\xAC.html"},
      {"/%41%62", "/Ab"},
      {"/%zz%4", "/%zz%4"},
      // Bytes that are no UTF-8 each become one U+FFFD per broken sequence.
      {"/%FF", "/\xEF\xBF\xBD"},
      {"/%E2%82.js", "/\xEF\xBF\xBD.js"},
      {"/%C0%AFx", "/\xEF\xBF\xBD\xEF\xBF\xBDx"},
      {"/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"/%F0%9F%98%80", "/\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(context::request_key(c.request), c.key) << c.request;
}

TEST(Serving, ContentTypesByExtension) {
  struct Case {
    const char* path;
    std::string_view type;
  };
  // The extension is matched without regard to case, and a dot in a folder name, as in "/a.d/b",
  // does not count as one.
  const Case cases[] = {
      {"/a.html", "text/html"},      {"/a.js", "text/javascript"}, {"/a.css", "text/css"},
      {"/a.json", "application/json"}, {"/a.svg", "image/svg+xml"}, {"/a.png", "image/png"},
      {"/a.PNG", "image/png"},       {"/a.jpg", "image/jpeg"},     {"/a.jpeg", "image/jpeg"},
      {"/a.webp", "image/webp"},     {"/a.woff2", "font/woff2"},   {"/a.mp3", "audio/mpeg"},
      {"/a.wav", "audio/wav"},       {"/a.txt", "application/octet-stream"},
      {"/a", "application/octet-stream"}, {"/a.d/b", "application/octet-stream"},
      {"/a.", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(context::content_type_for(c.path), c.type) << c.path;
}

}  // namespace
