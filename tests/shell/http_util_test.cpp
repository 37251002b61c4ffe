/*
 * Tests the helpers between an HTTP request and a local file: percent coding, Host and Origin
 * checks, byte ranges, and opening files below one folder. The text helpers are checked against
 * plain values. The file tests build real folders with links and a pipe, and the last one opens a
 * file while a second thread keeps swapping it.
 */
#include "shell/web/http_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "test_support/temp_dir.h"

namespace fs = std::filesystem;
using namespace shell::web;

TEST(HttpUtil, PercentCodingRoundTripsAndRefusesBrokenEscapes) {
  EXPECT_EQ(*percent_decode("/a%20b/%C3%A9.mp4"), "/a b/\xC3\xA9.mp4");
  EXPECT_FALSE(percent_decode("/a%2").has_value());
  EXPECT_FALSE(percent_decode("/a%zz").has_value());
  const std::string odd = "/x y/\xC3\xA9#?%.mp4";
  // The bare percent sign has to be encoded itself, or decoding would take it for the start of a
  // broken escape.
  EXPECT_EQ(*percent_decode(percent_encode(odd, true)), odd);
  EXPECT_EQ(percent_encode("/a b", true), "/a%20b");
  // The flag decides whether slashes stay as separators or are encoded like other reserved
  // characters.
  EXPECT_EQ(percent_encode("/a b", false), "%2Fa%20b");
}

TEST(HttpUtil, HostAndOriginMustNameThisServer) {
  EXPECT_TRUE(host_is_local("127.0.0.1:8080", 8080));
  EXPECT_TRUE(host_is_local("localhost:8080", 8080));
  // The last entry begins with a valid host and port, so comparing only the beginning would let it
  // through.
  for (const char* bad : {"127.0.0.1:8081", "evil.example:8080", "127.0.0.1", "", "127.0.0.1:8080.evil"})
    EXPECT_FALSE(host_is_local(bad, 8080)) << bad;
  EXPECT_TRUE(origin_is("http://127.0.0.1:8080", 8080));
  EXPECT_FALSE(origin_is("http://127.0.0.1:9090", 8080));
  // Browsers send "null" for a page with an opaque origin, so it must not count as this server.
  EXPECT_FALSE(origin_is("null", 8080));
}

TEST(HttpUtil, SingleByteRanges) {
  // Both ends are inclusive. With 1000 bytes, "-10" means the last ten, 990 to 999, and ends past
  // the file are cut to 999. An empty file has no byte to give, so even 0-0 is refused.
  struct Case {
    const char* header;
    std::uint64_t size;
    bool ok;
    std::uint64_t first, last;
  } cases[] = {
      {"bytes=0-99", 1000, true, 0, 99},     {"bytes=100-", 1000, true, 100, 999},
      {"bytes=-10", 1000, true, 990, 999},   {"bytes=900-5000", 1000, true, 900, 999},
      {"bytes=-5000", 1000, true, 0, 999},   {"bytes=1000-", 1000, false, 0, 0},
      {"bytes=5-4", 1000, false, 0, 0},      {"bytes=0-1,5-6", 1000, false, 0, 0},
      {"items=0-1", 1000, false, 0, 0},      {"bytes=x-1", 1000, false, 0, 0},
      {"bytes=0-0", 0, false, 0, 0},         {"bytes=-0", 1000, false, 0, 0},
  };
  for (const auto& c : cases) {
    auto r = parse_range(c.header, c.size);
    ASSERT_EQ(r.has_value(), c.ok) << c.header;
    if (r) {
      EXPECT_EQ(r->first, c.first) << c.header;
      EXPECT_EQ(r->last, c.last) << c.header;
    }
  }
}

TEST(HttpUtil, AssetScopeAdmitsOnlyFilesBelowTheApplicationFolder) {
  test_support::TempDir dir;
  const fs::path roaming = dir.path() / "Roaming";
  const fs::path app = roaming / "com.corvantix.tovask";
  // Starts with the same text as the application folder's name, so comparing paths as plain
  // strings would wrongly admit it.
  const fs::path sibling = roaming / "com.corvantix.tovask-other";
  fs::create_directories(app / "library" / "thumbs");
  fs::create_directories(sibling);
  auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
  touch(app / "library" / "thumbs" / "a.jpg");
  touch(sibling / "a.jpg");
  touch(roaming / "secret.txt");
  fs::create_symlink(roaming / "secret.txt", app / "link-out.txt");
  fs::create_symlink(app / "library" / "thumbs" / "a.jpg", app / "link-in.jpg");

  EXPECT_TRUE(resolve_in_scope((app / "library/thumbs/a.jpg").string(), app).ok());
  EXPECT_TRUE(resolve_in_scope((app / "link-in.jpg").string(), app).ok());
  // The explicit length keeps the zero byte inside the string. A C call would stop there and find
  // the existing picture.
  const std::string refused[] = {
      (sibling / "a.jpg").string(),
      (app / "library/../../secret.txt").string(),
      (app / "link-out.txt").string(),
      (app / "library/thumbs/a.jpg").string() + std::string("\0.png", 5),
      "library/thumbs/a.jpg",
      app.string(),
      (app / "missing.jpg").string(),
      (app / "library").string(),
  };
  // A pipe in the folder is refused at once, not waited on.
  ASSERT_EQ(::mkfifo((app / "pipe").c_str(), 0600), 0);
  for (const auto& p : refused) EXPECT_FALSE(resolve_in_scope(p, app).ok()) << p;
  for (const auto& p : refused) EXPECT_FALSE(open_in_scope(p, app).ok()) << p;
  // An ordinary blocking open for reading would hang here, as nobody has the pipe open for
  // writing.
  EXPECT_FALSE(open_in_scope((app / "pipe").string(), app).ok());

  auto opened = open_in_scope((app / "link-in.jpg").string(), app);
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(opened->size, 1u);
  // The path reported is that of the file the link leads to, not the one asked for.
  EXPECT_EQ(opened->real, fs::canonical(app / "library" / "thumbs" / "a.jpg"));
}

// A file inside the folder, or the folder holding it, is swapped again and again for a link to
// one outside, while it is asked for: nothing outside is ever opened.
TEST(HttpUtil, AssetScopeJudgesTheFileItOpenedNotItsName) {
  for (const bool swap_folder : {false, true}) {
    test_support::TempDir dir;
    const fs::path app = dir.path() / "app", outside = dir.path() / "outside";
    fs::create_directories(app / "sub");
    fs::create_directories(outside);
    std::ofstream(outside / "swap.txt") << "secret";
    std::ofstream(app / "sub" / "swap.txt") << "inside";
    // The entry that is swapped, and where its link leads.
    const fs::path swapped = swap_folder ? app / "sub" : app / "sub" / "swap.txt";
    const fs::path target = swap_folder ? outside : outside / "swap.txt";

    std::atomic<bool> done{false};
    std::thread swapper([&] {
      const fs::path held = swapped.string() + ".held", link = app / "link.new";
      while (!done) {
        // Between this step and the link's arrival the name does not exist, so some opens fail for
        // that reason alone.
        fs::rename(swapped, held);  // the real entry steps aside for a link, then comes back
        fs::create_symlink(target, link);
        fs::rename(link, swapped);
        // Removes the link itself and leaves its target alone.
        fs::remove(swapped);
        fs::rename(held, swapped);
      }
    });
    int served = 0, leaked = 0;
    for (int i = 0; i < 20000; ++i) {
      auto opened = open_in_scope((app / "sub" / "swap.txt").string(), app);
      // A refusal is a normal outcome here, so only opens that succeeded are judged.
      if (!opened) continue;
      char buf[16] = {};
      auto n = opened->file.read(buf, sizeof buf);
      ASSERT_TRUE(n.ok());
      ++served;
      // The content tells which file was really opened, whatever its name led to at the time.
      if (std::string(buf, *n) != "inside") ++leaked;
    }
    done = true;
    swapper.join();
    EXPECT_EQ(leaked, 0) << (swap_folder ? "folder" : "file") << ": of " << served << " served";
    // Without a single file served, the check for leaks would pass without having tested anything.
    EXPECT_GT(served, 0);
  }
}
