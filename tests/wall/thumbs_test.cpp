/*
 * Exercises the native_thumb and save_thumb commands, from the call down to the JPEG in the thumbs
 * folder and the saved library. The fixture starts the program, encodes a short clip and registers
 * it as item v1; tests then invoke a command and compare its answer, the item in the locked state,
 * library.json and the folder. Failing calls are checked for what they leave untouched, and two
 * tests cover an item or a job that disappears while native_thumb is at work.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "base/file.h"
#include "state/store.h"
#include "test_support/temp_dir.h"
#include "wall/thumbs.h"
#include "wall_fixture.h"

using namespace wall_test;

namespace {

namespace fs = std::filesystem;

class ThumbCommands : public WallTest {
 protected:
  void SetUp() override {
    WallTest::SetUp();
    start();
    clip = media.path() / "clip.mkv";
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                            "testsrc2=size=320x240:rate=5:duration=0.6 -c:v ffv1 " + clip.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "ffmpeg could not make the clip";
    add_item("v1", clip);
  }
  // Puts the item straight into the library under the lock, so a test can plant an id such as
  // "../evil" or a source that does not exist.
  void add_item(const std::string& id, const fs::path& src) {
    auto d = state_->lock();
    d->library.push_back(state::Item{id, "Clip", "video", src.string()});
  }
  // Returns a copy, which can be used after the lock is released.
  std::optional<state::Item> item(const std::string& id) {
    auto d = state_->lock();
    for (const auto& i : d->library)
      if (i.id == id) return i;
    return std::nullopt;
  }
  fs::path thumbs() { return library() / "thumbs"; }
  static bool is_jpeg(const fs::path& f) {
    auto bytes = base::read_file(f);
    return bytes && bytes->size() > 100 && bytes->compare(0, 3, "\xFF\xD8\xFF") == 0;
  }

  test_support::TempDir media;
  fs::path clip;
};

TEST_F(ThumbCommands, NativeThumbStoresAJpegSetsThumbAndSavesAndReplacesItTheSecondTime) {
  auto r = sh_->invoke("main", "native_thumb", Json{{"id", "v1"}});
  ASSERT_TRUE(r.ok()) << r.error();
  const fs::path file = thumbs() / "v1.jpg";
  EXPECT_EQ((*r)["id"], "v1");
  EXPECT_EQ((*r)["thumb"], file.string());
  EXPECT_TRUE(is_jpeg(file));
  EXPECT_EQ(item("v1")->thumb, file.string());
  EXPECT_NE(base::read_file(dir() / "library.json")->find("v1.jpg"), std::string::npos) << "saved";

  // The three bytes of "old" fail is_jpeg, so the check below passes only if the second call
  // really wrote the file again.
  ASSERT_TRUE(base::write_file_atomic(file, "old").ok());
  r = sh_->invoke("main", "native_thumb", Json{{"id", "v1"}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["thumb"], file.string());
  EXPECT_TRUE(is_jpeg(file)) << "replaced";
  EXPECT_EQ(std::distance(fs::directory_iterator(thumbs()), fs::directory_iterator()), 1) << "nothing else written";
}

TEST_F(ThumbCommands, NativeThumbFailuresChangeNothing) {
  add_item("gone-src", media.path() / "missing.mp4");
  add_item("../evil", clip);
  // Taken after the items are added, so the comparison at the end sees only what the failing calls
  // did.
  const std::string before = base::read_file(dir() / "library.json").value_or("");
  struct Case {
    const char* id;
    state::UiLang lang;
    const char* error;
  };
  // The Not found answer follows the interface language, whereas "sin miniatura" stays as it is
  // even in French.
  const Case cases[] = {
      {"nope", state::UiLang::kEnglish, "Not found"},
      {"nope", state::UiLang::kSpanish, "No existe"},
      {"nope", state::UiLang::kFrench, "Introuvable"},
      {"../evil", state::UiLang::kEnglish, "Not found"},  // never a file name outside the folder
      {"gone-src", state::UiLang::kFrench, "sin miniatura"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.error);
    state::set_ui_lang(c.lang);
    auto r = sh_->invoke("main", "native_thumb", Json{{"id", c.id}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
  }
  // Set back to English, which the messages expected in other tests depend on.
  state::set_ui_lang(state::UiLang::kEnglish);
  EXPECT_FALSE(item("gone-src")->thumb.has_value());
  // Where "../evil" would land if the id were joined to the thumbs folder unchecked.
  EXPECT_FALSE(fs::exists(dir() / "library" / "evil.jpg"));
  EXPECT_TRUE(fs::is_empty(thumbs()));
  EXPECT_EQ(base::read_file(dir() / "library.json").value_or(""), before);
}

// The clip is fed through a pipe, so the test holds the picture work at its first read: the item
// goes away meanwhile (which also shows the lock is free while the picture is made).
TEST_F(ThumbCommands, NativeThumbAnswersNotFoundWhenTheItemWentAwayMeanwhile) {
  const fs::path pipe = media.path() / "slow.mkv";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  add_item("v2", pipe);
  const std::string bytes = *base::read_file(clip);
  // Opening a pipe for writing blocks until someone opens it for reading, so the removal happens
  // after native_thumb has found the item and begun on its source. No byte is sent before that, so
  // the picture cannot be finished first. If the command held the lock meanwhile, this thread
  // could not remove the item and the reader would wait for data.
  std::thread feeder([&] {
    std::ofstream out(pipe, std::ios::binary);  // opens once the reader has started
    {
      // The inner block releases the lock before writing, so the command can take it again to look
      // for the item.
      auto d = state_->lock();
      std::erase_if(d->library.all(), [](const state::Item& i) { return i.id == "v2"; });
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  });
  auto r = sh_->invoke("main", "native_thumb", Json{{"id", "v2"}}, std::chrono::seconds(10));
  // Comes before the assertions because a failed ASSERT returns, and destroying a thread that is
  // still joinable ends the process.
  feeder.join();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Not found");
  EXPECT_TRUE(is_jpeg(thumbs() / "v2.jpg")) << "the picture made meanwhile stays";
}

// The function passed in takes the job and lets it be destroyed without running it, so nothing
// will ever deliver a result.
TEST_F(ThumbCommands, NativeThumbWhoseJobIsDroppedAnswersInsteadOfWaiting) {
  // A stopping runtime drops the work not yet started; the command must not wait for it.
  auto r = wall::native_thumb(*sh_, *sim_, [](std::function<void()>) {}, "v1");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "the blocking job did not run to its end");
  EXPECT_FALSE(fs::exists(thumbs() / "v1.jpg"));
}

TEST_F(ThumbCommands, SaveThumbRefusesDataOverTheCapAndWritesNothing) {
  // The A's alone are exactly kMaxThumbData long; the 23 characters of the prefix put the whole
  // string over it.
  const std::string big = "data:image/jpeg;base64," + std::string(wall::kMaxThumbData, 'A');
  auto r = sh_->invoke("main", "save_thumb", Json{{"id", "v1"}, {"data", big}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "The picture is too large (over 16 MiB)");
  EXPECT_FALSE(item("v1")->thumb.has_value());
  EXPECT_TRUE(fs::is_empty(thumbs()));

  // Just under the cap is stored.
  const std::string fits = std::string(wall::kMaxThumbData / 4 * 4 - 4, 'A');
  // The length is the cap rounded down to a multiple of 4, less one group of 4, so it is valid
  // base64 without padding. A cap of 103, for example, would give 96 characters.
  r = sh_->invoke("main", "save_thumb", Json{{"id", "v1"}, {"data", fits}});
  ASSERT_TRUE(r.ok()) << r.error();
  // Every 4 characters decode to 3 bytes.
  EXPECT_EQ(fs::file_size(thumbs() / "v1.jpg"), fits.size() / 4 * 3);
}

// No data is not an error here: the file is created with zero bytes and the item's thumb is still
// reported.
TEST_F(ThumbCommands, SaveThumbOfADataUrlWithNothingAfterTheCommaStoresAnEmptyFile) {
  auto r = sh_->invoke("main", "save_thumb", Json{{"id", "v1"}, {"data", "data:image/jpeg;base64,"}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["thumb"], (thumbs() / "v1.jpg").string());
  EXPECT_EQ(fs::file_size(thumbs() / "v1.jpg"), 0u);
}

TEST_F(ThumbCommands, SaveThumbWritesOnlyPlainNamesOfKnownItems) {
  add_item("../evil", "/x/e.png");
  const std::string jpeg = "\xFF\xD8\xFF\xE0JFIF";
  // The text decodes in groups: "/9j/" is FF D8 FF, "4EpG" is E0 J F, and "SUY=" is I F, the eight
  // bytes of `jpeg`.
  auto r = sh_->invoke("main", "save_thumb", Json{{"id", "v1"}, {"data", "data:image/jpeg;base64,/9j/4EpGSUY="}});
  ASSERT_TRUE(r.ok()) << r.error();
  const auto file = dir() / "library" / "thumbs" / "v1.jpg";
  EXPECT_EQ((*r)["thumb"], file.string());
  EXPECT_EQ(*base::read_file(file), jpeg);
  EXPECT_NE(base::read_file(dir() / "library.json")->find(file.filename().string()), std::string::npos);
  ASSERT_TRUE(sh_->invoke("main", "save_thumb", Json{{"id", "v1"}, {"data", "/9j/"}}).ok()) << "bare base64";
  // Three bytes where there were eight, so the old contents were replaced and not just overwritten
  // at the start.
  EXPECT_EQ(*base::read_file(file), "\xFF\xD8\xFF");

  // '@' is not in the base64 alphabet, so the data is refused although the item exists.
  EXPECT_FALSE(sh_->invoke("main", "save_thumb", Json{{"id", "v1"}, {"data", "data:,@@@"}}).ok());
  EXPECT_EQ(sh_->invoke("main", "save_thumb", Json{{"id", "gone"}, {"data", "/9j/"}}).error(), "Not found");
  // This item is in the library, so it is the id itself that is refused, with the same answer as
  // for an unknown one.
  EXPECT_EQ(sh_->invoke("main", "save_thumb", Json{{"id", "../evil"}, {"data", "/9j/"}}).error(), "Not found");
  EXPECT_FALSE(std::filesystem::exists(dir() / "library" / "evil.jpg"));
}

}  // namespace
