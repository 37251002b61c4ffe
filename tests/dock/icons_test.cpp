/*
 * Runs icon extraction, the icon cache and the finished dock icon against a fresh sim for each
 * fixture test. The first tests look at raw 256 pixel pictures and count GDI objects, so a bitmap
 * that is not released shows up. The later ones go through a test shell, whose cache has to answer
 * a repeated key without a new image request. The sim's journal is the witness for what was asked
 * of the shell, and a recording clock stands in for real pauses, so retries cost no time. Icon
 * jobs run on real threads, which the fixture joins before its members go away.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "base/base64.h"
#include "base/file.h"
#include "dock/dock_icon.h"
#include "dock/icon_cache.h"
#include "dock/icon_extract.h"
#include "dock/shell_icons.h"
#include "media/image.h"
#include "pixels.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "sim_fixture.h"

namespace {

namespace fs = std::filesystem;
using dock_test::at;
using dock_test::Pixel;

// A clock whose sleeps return at once and are written down.
class InstantClock final : public base::Clock {
 public:
  std::chrono::nanoseconds monotonic() const override { return {}; }
  std::chrono::system_clock::time_point system() const override { return {}; }
  // The pause is noted in whole milliseconds and reported as completed with true; the stop token
  // is not looked at.
  bool sleep_for(std::chrono::nanoseconds d, std::stop_token) override {
    std::lock_guard lock(mu);
    sleeps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    return true;
  }
  std::vector<long long> taken() {
    std::lock_guard lock(mu);
    return sleeps;
  }

 private:
  // Guards sleeps, because an icon job writes it on its own thread while the test may read it
  // through taken().
  std::mutex mu;
  std::vector<long long> sleeps;
};

using Icons = dock_test::SimTest;

TEST_F(Icons, EveryApplicationOfTheDefaultScenarioHasAnIcon) {
  const std::vector<std::string> keys = {
      app_path("Windows/explorer.exe"),
      app_path("Windows/System32/notepad.exe"),
      app_path("Program Files (x86)/Microsoft/Edge/Application/msedge.exe"),
      app_path("Windows/System32/mspaint.exe"),
      app_path("Windows/System32/ApplicationFrameHost.exe"),
      "shell:AppsFolder\\Microsoft.WindowsNotepad_8wekyb3d8bbwe!App",
      "shell:AppsFolder\\Microsoft.Windows.Explorer",
      "shell:AppsFolder\\MSEdge",
      "shell:AppsFolder\\Microsoft.Paint_8wekyb3d8bbwe!App",
      "shell:AppsFolder\\windows.immersivecontrolpanel_cw5n1h2txyewy!microsoft.windows.immersivecontrolpanel",
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(key);
    auto icon = dock::shell_item_icon(*sim, key);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->width, 256u);
    EXPECT_EQ(icon->height, 256u);
    EXPECT_EQ(at(*icon, 128, 128)[3], 255) << "something is drawn in the middle";
  }
  // start was counted in SetUp before any extraction, so one bitmap left over from any of the keys
  // would make the counts differ.
  EXPECT_EQ(sim->live_gdi_objects(), start) << "every bitmap is released";
  for (const auto& a : asked()) EXPECT_EQ(a["flags"], 4) << "the icon was asked for first and came";
}

TEST_F(Icons, NoItemNoIcon) {
  // The keys cover a name that is no path, an unknown application, a file that does not exist and
  // the empty string.
  for (const std::string& key : std::vector<std::string>{"::start", "shell:AppsFolder\\Not.An.App", app_path("Windows/nothing.exe"), ""}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(dock::shell_item_icon(*sim, key).has_value());
  }
  EXPECT_TRUE(asked().empty()) << "no item, so no image was asked for";
}

TEST_F(Icons, TheThreeAlphaFormsComeOutStraight) {
  struct Case {
    const char* name;
    std::string key;
    // Only the first three numbers are compared; the fourth is filler.
    Pixel rgb;  // the sim's colour of the app at the top of its glyph
    bool all_opaque;
  };
  const Case cases[] = {
      {"premultiplied", app_path("Windows/System32/notepad.exe"), {43, 125, 233, 0}, false},
      {"straight", app_path("Program Files (x86)/Microsoft/Edge/Application/msedge.exe"), {15, 157, 138, 0}, false},
      {"no alpha", app_path("Windows/System32/mspaint.exe"), {232, 93, 39, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto icon = dock::shell_item_icon(*sim, c.key);
    ASSERT_TRUE(icon.has_value());
    bool any_clear = false, any_edge = false;
    for (std::uint32_t y = 0; y < 256; ++y)
      for (std::uint32_t x = 0; x < 256; ++x) {
        const Pixel p = at(*icon, x, y);
        any_clear |= p[3] == 0;
        // Nearly clear pixels are skipped because going back from premultiplied bytes divides by a
        // small alpha and magnifies rounding. Opaque pixels are not edges, and the lower half lies
        // away from the colour taken at the top of the glyph.
        if (p[3] < 64 || p[3] == 255 || y > 128) continue;
        // A soft edge pixel of the upper half keeps the glyph's straight colour (shaded by at
        // most 10 %; premultiplied bytes lose a little on the way back).
        any_edge = true;
        // For a red of 43 the allowed range is 35.7 to 46: 43 * 0.9 - 3 below and 43 + 3 above. An
        // edge still holding premultiplied bytes at alpha 128 would be near 22 and fail.
        for (int ch = 0; ch < 3; ++ch) {
          EXPECT_LE(p[ch], c.rgb[ch] + 3) << x << "," << y;
          EXPECT_GE(p[ch], c.rgb[ch] * 0.9 - 3) << x << "," << y;
        }
      }
    // A bitmap without alpha comes out opaque throughout, so it must show neither clear nor edge
    // pixels; the other two forms must show both.
    EXPECT_EQ(any_clear, !c.all_opaque);
    EXPECT_EQ(any_edge, !c.all_opaque);
  }
}

TEST_F(Icons, AThumbnailIsTakenOnlyWhenTheShellHasNoIcon) {
  const fs::path photo = dir.path() / "photo.jpg";
  ASSERT_TRUE(base::write_file_atomic(photo, "jpeg").ok());
  // The thumbnail is 300 x 200 and the icon 256 wide, so the width alone tells which of the two
  // came back.
  sim->set_shell_pictures(photo, {true, 300, 200, std::vector<std::uint8_t>(300 * 200 * 4, 200)});
  auto icon = dock::shell_item_icon(*sim, photo.string());
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 256u) << "the file's icon, not its thumbnail";
  ASSERT_EQ(asked().size(), 1u);
  EXPECT_EQ(asked()[0]["flags"], 4);
}

TEST_F(Icons, ExtractionTriesThreeTimesWithGrowingPauses) {
  InstantClock clock;
  // The file never appears, so every try fails and each pause is 200 ms longer than the one
  // before. A real clock would spend 1.2 seconds here.
  EXPECT_FALSE(dock::icon_extract_thread(*sim, app_path("missing.exe"), clock, {}).has_value());
  EXPECT_EQ(clock.taken(), (std::vector<long long>{200, 400, 600}));

  // A shell that is not ready at first: the item appears before the second try.
  base::ManualClock manual;
  const fs::path late = dir.path() / "late.txt";
  // The extraction blocks in the manual clock, so it needs a thread of its own. The file may be
  // written only once a sleeper is seen; written earlier, the first try could already find it and
  // no pause would be counted.
  auto done = std::async(std::launch::async, [&] { return dock::extract_icon_on_own_thread(*sim, late.string(), manual); });
  while (manual.sleepers() == 0) std::this_thread::yield();
  ASSERT_TRUE(base::write_file_atomic(late, "now").ok());
  // Exactly the first pause is released. The second try then succeeds, which leaves one sleep in
  // the count.
  manual.advance(std::chrono::milliseconds(200));
  auto icon = done.get();
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(manual.sleeps(), 1u);
}

TEST(IconCache, KeepsTheMostRecentlyUsedWithinItsBound) {
  EXPECT_EQ(dock::icon_cache_key("C:\\Windows\\explorer.exe", true), "1|C:\\Windows\\explorer.exe");
  EXPECT_EQ(dock::icon_cache_key("", false), "0|");

  dock::IconCache cache(3);
  cache.store("a", "A");
  cache.store("b", "B");
  cache.store("c", "C");
  // find also refreshes: the order from oldest to newest is now b, c, a, so the next store pushes
  // out b and not a.
  EXPECT_EQ(cache.find("a"), "A");  // now the most recent
  cache.store("d", "D");            // b goes
  EXPECT_EQ(cache.find("b"), std::nullopt);
  EXPECT_EQ(cache.find("c"), "C");
  // The cache is full at this point. Treating the known key as a new entry would push out another
  // one, and d, checked below, has to survive.
  cache.store("a", "A2");  // replaced, not added
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.find("a"), "A2");
  EXPECT_EQ(cache.find("d"), "D");

  dock::IconCache big;
  // The keys 0 to 99 are pushed out by the last hundred stores, so 0 is gone and the newest key is
  // still there.
  for (std::size_t i = 0; i < dock::IconCache::kDefaultCapacity + 100; ++i) big.store(std::to_string(i), "x");
  EXPECT_EQ(big.size(), dock::IconCache::kDefaultCapacity);
  EXPECT_FALSE(big.find("0").has_value());
  EXPECT_TRUE(big.find(std::to_string(dock::IconCache::kDefaultCapacity + 99)).has_value());
}

class DockIcon : public Icons {
 protected:
  void SetUp() override {
    Icons::SetUp();
    sh = std::make_unique<shell::test::TestShell>(dock_test::shell_setup(), *sim);
  }
  void TearDown() override {
    // A std::thread destroyed while joinable ends the process. Joining here also keeps the clock,
    // the shell and the sim alive until the jobs using them are done.
    for (auto& t : workers) t.join();
  }
  dock::IconEnv env() {
    // Each job gets a new thread kept in workers, so dock_icon waits on a real second thread just
    // as it would outside a test.
    return {*sh, *sim, clock, [this](std::function<void()> work) { workers.emplace_back(std::move(work)); }};
  }
  // The PNG inside a data URL.
  static media::Picture decode(const std::string& url) {
    const std::string prefix = "data:image/png;base64,";
    // EXPECT is used throughout because ASSERT needs a function returning void. A failed decode
    // gives an empty picture, whose size then fails the caller's checks.
    EXPECT_EQ(url.substr(0, prefix.size()), prefix);
    auto bytes = base::decode_base64(url.substr(prefix.size()));
    EXPECT_TRUE(bytes.ok());
    const fs::path file = fs::path(testing::TempDir()) / "dock_icon.png";
    EXPECT_TRUE(base::write_file_atomic(file, *bytes).ok());
    auto picture = media::decode_image_file(file, media::ImageFormat::kPng);
    EXPECT_TRUE(picture.ok()) << picture.error();
    return picture.ok() ? *picture : media::Picture{};
  }

  InstantClock clock;
  std::vector<std::thread> workers;
  // Declared last and so destroyed first, while the sim it refers to still lives in the base
  // class.
  std::unique_ptr<shell::test::TestShell> sh;
};

TEST_F(DockIcon, AnswersA192SquarePngPerLookAndThenFromTheCache) {
  const std::string key = app_path("Windows/System32/notepad.exe");
  auto tile = dock::dock_icon(env(), key, true);
  auto plain = dock::dock_icon(env(), key, false);
  ASSERT_TRUE(tile.ok()) << tile.error();
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_NE(*tile, *plain);
  for (const auto* url : {&*tile, &*plain}) {
    const media::Picture p = decode(*url);
    EXPECT_EQ(p.width, 192u);
    EXPECT_EQ(p.height, 192u);
    EXPECT_EQ(p.channels, 4);
    EXPECT_EQ(p.depth, 8);
  }
  // The look is part of the cache key, so one application takes two entries.
  EXPECT_EQ(dock::icon_cache(*sh)->size(), 2u);
  const auto before = asked().size();
  EXPECT_EQ(*dock::dock_icon(env(), key, true), *tile);
  EXPECT_EQ(*dock::dock_icon(env(), key, false), *plain);
  EXPECT_EQ(asked().size(), before) << "answered without the shell";
}

TEST_F(DockIcon, NoIconIsAnErrorThatIsNotCached) {
  // The second round shows that the failure was not remembered: it pauses three times again,
  // giving six in all.
  for (int round = 0; round < 2; ++round) {
    auto r = dock::dock_icon(env(), "::start", true);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "sin icono");
  }
  EXPECT_EQ(clock.taken().size(), 6u) << "each call tried three times";
  EXPECT_EQ(dock::icon_cache(*sh)->size(), 0u);
}

TEST_F(DockIcon, TheSelfKeyIsTheRunningExecutable) {
  auto self = dock::dock_icon(env(), "::quillbeam", false);
  ASSERT_TRUE(self.ok()) << self.error();
  std::error_code ec;
  // On Linux this link names the running program. Were it unreadable, the path would be empty and
  // the comparison below would fail instead of throwing.
  const auto exe = fs::read_symlink("/proc/self/exe", ec);
  ASSERT_FALSE(asked().empty());
  EXPECT_EQ(asked().back()["path"], exe.lexically_normal().string());
}

TEST_F(DockIcon, AJobThatNeverRunsIsAnError) {
  // This launcher drops the work without running it. The call has to notice that and return, not
  // wait for a result that can never come.
  const dock::IconEnv dropped{*sh, *sim, clock, [](std::function<void()>) {}};
  auto r = dock::dock_icon(dropped, app_path("Windows/System32/notepad.exe"), true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "the icon job did not run to its end");
}

}  // namespace
