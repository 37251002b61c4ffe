// What save_state writes to library.json: the same bytes as the stored form, and only when the
// library changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "state/builtin.h"
#include "state/store.h"
#include "state_fixture.h"

using state::AppStateData;
using state::Item;
namespace fs = std::filesystem;

namespace {

// Items that take every path of the writer: escapes, non-ASCII text, bytes that are not UTF-8,
// missing texts, the largest number and a built-in item, which is never written.
std::vector<Item> stored_items() {
  // The number 18446744073709551615 is 2^64 - 1, which a signed or floating-point path would
  // damage. The last item holds two bytes that never occur in UTF-8 and the first two bytes of a
  // three-byte character, so the writer has to cope with text that cannot be copied as it stands.
  return {
      {"w1", "Playa al alba", "video", "C:\\Users\\alex\\AppData\\Roaming\\q\\library\\w1.mp4",
       "C:\\Users\\alex\\AppData\\Roaming\\q\\library\\thumbs\\w1.jpg", false, 1767225600, std::nullopt, 31457280},
      {"w2\"q", "tab\tnl\ncr\rbs\bff\f\x01\x1f\x7f", "image", "/home/a/b c/d.png", std::nullopt, false,
       18446744073709551615u, "#ff8800", 0},
      {"builtin-x", "Built in", "scene", "scenes/x.html", std::nullopt, true, 0, std::nullopt, 0},
      {"w3", "ñandú · Écran 画面 🌊", "video", "/v/ñ.mp4", "/v/thumbs/ñ.jpg", false, 1, "linear-gradient(#000 0%, #fff)", 2},
      {"w4", "bad \xFF\xFE bytes and a cut \xE2\x82", "video", "/v/4.mp4", std::nullopt, false, 3, std::nullopt, 4},
  };
}

class LibrarySaveTest : public state_test::StateTest {
 protected:
  void SetUp() override {
    // The loaded state already holds the built-in scenes, placed first, so only the user items are
    // added after them.
    data_ = state::load_state(dir_, files());
    for (auto& item : stored_items())
      if (!item.builtin) data_.library.push_back(item);
  }
  fs::path library_file() const { return dir_ / "library.json"; }
  // The file's inode: a write through a temporary file and a rename gives a new one.
  ino_t inode() const {
    // A missing file gives 0. The temporary file exists beside the old one until the rename, so
    // the two inode numbers differ and a rewrite shows even when the content is the same.
    struct stat st {};
    return ::stat(library_file().c_str(), &st) == 0 ? st.st_ino : 0;
  }
  AppStateData data_;
};

}  // namespace

TEST_F(LibrarySaveTest, WritesTheStoredFormByteForByte) {
  const std::string golden = state_test::read_text(fs::path(QB_STATE_GOLDEN_DIR) / "library.json");
  // Stops here when the reference file cannot be read, rather than comparing against the
  // placeholder text.
  ASSERT_NE(golden, "<missing>");
  // The two sources hold different built-in items, yet both must give the same bytes, because
  // built-in items are left out and the user items keep their order.
  EXPECT_EQ(state::serialize_library(stored_items()), golden);
  state::save_state(data_);
  EXPECT_EQ(state_test::read_text(library_file()), golden);
}

TEST_F(LibrarySaveTest, OnlyAChangeOfTheUserItemsWritesTheFileAgain) {
  struct Case {
    const char* what;
    std::function<void(AppStateData&)> change;
    bool rewrites;
  };
  // The changes build up on one state, so their order matters: the removal takes away the item
  // just added, and w1 is made built-in only after the other changes to it. An absent thumbnail
  // and an empty one count as different. In the last case name and kind joined together read the
  // same before and after, so a comparison that ignores where one field ends would miss the
  // change.
  const std::vector<Case> cases = {
      {"a setting", [](AppStateData& d) { d.config.sound = !d.config.sound; }, false},
      {"a built-in item's name", [](AppStateData& d) { d.library[0].name += " (es)"; }, false},
      {"an item added",
       [](AppStateData& d) { d.library.push_back({"w9", "New", "image", "/n.png", std::nullopt, false, 9, std::nullopt, 9}); },
       true},
      {"an item removed", [](AppStateData& d) { d.library.pop_back(); }, true},
      {"two items swapped", [](AppStateData& d) { std::swap(d.library[d.library.size() - 1], d.library[d.library.size() - 2]); },
       true},
      {"a name", [](AppStateData& d) { state::find_item(d, "w1")->name = "Playa al alba!"; }, true},
      {"a path", [](AppStateData& d) { state::find_item(d, "w1")->src += "x"; }, true},
      {"a thumbnail gone", [](AppStateData& d) { state::find_item(d, "w1")->thumb.reset(); }, true},
      {"an empty thumbnail", [](AppStateData& d) { state::find_item(d, "w1")->thumb = ""; }, true},
      {"an accent", [](AppStateData& d) { state::find_item(d, "w1")->accent = "#000"; }, true},
      {"the time added", [](AppStateData& d) { state::find_item(d, "w1")->added += 1; }, true},
      {"the size", [](AppStateData& d) { state::find_item(d, "w1")->size -= 1; }, true},
      {"an item made built-in", [](AppStateData& d) { state::find_item(d, "w1")->builtin = true; }, true},
      {"a text moved to the next field",
       [](AppStateData& d) {
         auto* item = state::find_item(d, "w3");
         item->kind = item->name + item->kind;
         item->name.clear();
       },
       true},
  };
  for (const auto& c : cases) {
    // Brings the file up to date first, so that a new inode after the second save can come only
    // from this case's change.
    state::save_state(data_);
    const ino_t before = inode();
    c.change(data_);
    state::save_state(data_);
    EXPECT_EQ(inode() != before, c.rewrites) << c.what;
    EXPECT_EQ(state_test::read_text(library_file()), state::serialize_library(data_.library)) << c.what;
  }
}

TEST_F(LibrarySaveTest, TheFileIsWrittenAgainWhenItIsNoLongerTheOneLastWritten) {
  const std::string expected = state::serialize_library(data_.library);
  // The library stays the same throughout, so only the state of the file on disk can cause the
  // write. The file of spaces has the expected length, which means that comparing sizes alone
  // would not notice it.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"removed", [&] { fs::remove(library_file()); }},
      {"replaced", [&] { ASSERT_TRUE(base::write_file_atomic(library_file(), "[]").ok()); }},
      {"replaced by a file of the same size",
       [&] { ASSERT_TRUE(base::write_file_atomic(library_file(), std::string(expected.size(), ' ')).ok()); }},
  };
  for (const auto& [what, replace] : cases) {
    state::save_state(data_);
    replace();
    data_.config.sound = !data_.config.sound;
    state::save_state(data_);
    EXPECT_EQ(state_test::read_text(library_file()), expected) << what;
  }
}

TEST_F(LibrarySaveTest, AFailedWriteIsTriedAgainByTheNextSave) {
  state::save_state(data_);
  // Leaves a change waiting to be written, so the save below really tries to write the library.
  data_.library.pop_back();
  // A folder in the file's place: the temporary file cannot be renamed over it.
  fs::remove(library_file());
  fs::create_directories(library_file() / "in-the-way");
  {
    state_test::CaptureCerr capture;
    // The failure is reported on the error stream with the file's name and does not stop the
    // caller.
    state::save_state(data_);
    EXPECT_NE(capture.text().find("library.json"), std::string::npos);
  }
  fs::remove_all(library_file());
  // The library has not changed since the failed save. It is written now only if that attempt was
  // not remembered as done.
  data_.config.sound = !data_.config.sound;
  state::save_state(data_);
  EXPECT_EQ(state_test::read_text(library_file()), state::serialize_library(data_.library));
}

TEST_F(LibrarySaveTest, ALibraryLargerThanTheSettingsLimitReadsBack) {
  // One file for every item: items whose file is gone are dropped at start.
  const fs::path clip = dir_ / "library" / "clip.mp4";
  // Written before loading, so that every item's path leads to a real file and the final count is
  // not reduced.
  ASSERT_TRUE(base::write_file_atomic(clip, "data").ok());
  data_.library = state::builtin_wallpapers();
  const std::string long_name(1000, 'n');
  for (int i = 0; i < 9000; ++i)
    data_.library.push_back({"big" + std::to_string(i), long_name, "video", clip.string(), std::nullopt, false, 1, std::nullopt, 1});
  state::save_state(data_);
  // The names alone take 9000 * 1000 = 9,000,000 bytes, above the 8 << 20 = 8,388,608 compared
  // here.
  ASSERT_GT(fs::file_size(library_file()), 8u << 20);
  const AppStateData again = state::load_state(dir_, files());
  // A file set aside under this name would mean that the load had rejected the library.
  EXPECT_FALSE(fs::exists(dir_ / "library.json.bad"));
  // The built-in scenes are not in the file; loading adds them again, so they count on top of the
  // 9000 stored items.
  EXPECT_EQ(again.library.size(), state::builtin_wallpapers().size() + 9000);
}
