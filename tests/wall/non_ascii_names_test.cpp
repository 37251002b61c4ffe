// A user named José whose files sit in folders and under names outside ASCII: the import, the
// thumbnail, the converter and the saved library and settings keep every name as it is.
#include <algorithm>
#include <filesystem>
#include <string>

#include "base/file.h"
#include "base/path_text.h"
#include "convert_fixture.h"
#include "test_media.h"

namespace {
namespace fs = std::filesystem;
using base::Json;
using base::path_text;
using base::to_path;

class NonAsciiNames : public wall_test::ConvertTest {
 protected:
  // GoogleTest runs the constructor before any SetUp, so both values are in place by the time the
  // fixture is set up.
  NonAsciiNames() {
    scenario_patch_ = {{"user", "José"}};
    app_data_in_profile_ = true;
  }
  fs::path profile() { return sim_->files().known_folder(platform::KnownFolder::kProfile).value(); }
  // Returns a copy, so the result does not depend on data staying alive. An id that is not in the
  // list gives nullopt.
  std::optional<state::Item> saved_item(const state::AppStateData& data, const Json& id) {
    auto it = std::find_if(data.library.begin(), data.library.end(), [&](const state::Item& i) { return i.id == id; });
    return it == data.library.end() ? std::nullopt : std::optional<state::Item>(*it);
  }
};

TEST_F(NonAsciiNames, ImportThumbnailConversionAndSavedStateKeepEveryName) {
  // Stops here if there is no simulator, since profile() dereferences it on the next line.
  ASSERT_TRUE(sim_) << "the sim takes a user named José";
  ASSERT_EQ(path_text(profile().filename()), "José");
  EXPECT_EQ(path_text(dir().lexically_relative(profile())), path_text(fs::path("AppData") / "Roaming" / "com.corvantix.tovask"));
  const fs::path videos = profile() / to_path("Vidéos"), music = profile() / to_path("Música");
  const fs::path clip = wall_test::make_video(sim_->processes(), videos / to_path("été.mp4"), "64x48", wall_test::kH264);
  // The two letters test different things: "é" exists in the Western Windows code page, while "日"
  // does not and would be lost in a conversion through it.
  const fs::path picture = wall_test::make_picture(sim_->processes(), music / to_path("café 日.png"));

  auto imported = call("main", "import_paths", {{"paths", {path_text(clip), path_text(picture)}}});
  ASSERT_TRUE(imported.ok()) << imported.error();
  ASSERT_EQ(imported->size(), 2u);
  const Json video = (*imported)[0], image = (*imported)[1];
  // The name is the file name without its extension and with a capital first letter, so
  // upper-casing must handle "é" and not just a to z.
  EXPECT_EQ(video["name"], "Été");
  EXPECT_EQ(image["name"], "Café 日");
  for (const Json& item : {video, image}) {
    const fs::path src = to_path(item["src"].get<std::string>());
    EXPECT_EQ(src.parent_path(), library()) << item.dump();
    EXPECT_TRUE(fs::is_regular_file(src)) << item.dump();
  }

  auto thumb = call("main", "native_thumb", {{"id", video["id"]}});
  ASSERT_TRUE(thumb.ok()) << thumb.error();
  // The thumbnail is named after the item's id, not after the user's file.
  const fs::path thumb_file = library() / "thumbs" / to_path(video["id"].get<std::string>() + ".jpg");
  EXPECT_EQ((*thumb)["thumb"], path_text(thumb_file));
  EXPECT_GT(fs::file_size(thumb_file), 100u);

  const Json final = convert({path_text(clip)}, "mov");
  EXPECT_EQ(final["ok"], 1) << final.dump();
  EXPECT_EQ(final["file"], "été.mp4");
  // The converted file lands beside its source and keeps the stem, while "file" in the report
  // still names the source.
  EXPECT_EQ(final["out"], path_text(videos / to_path("été.mov")));
  EXPECT_EQ(probe(videos / to_path("été.mov")).width, 64);

  // No such shortcut is created: the pin is tested purely as text that must survive saving and
  // loading.
  const std::string pin = path_text(music / to_path("café 日.lnk"));
  {
    auto data = state_->lock();
    data->config.dock_pinned = {pin};
    state::save_state(*data);
  }
  // Loads from disk into a new object, so the checks below cannot be met by the state still in
  // memory. The block above has released the lock by then.
  const state::AppStateData back = state::load_state(dir(), sim_->files());
  EXPECT_EQ(back.config.dock_pinned, std::vector<std::string>{pin});
  for (const Json& item : {video, image}) {
    const auto kept = saved_item(back, item["id"]);
    ASSERT_TRUE(kept) << "read back: " << item.dump();
    EXPECT_EQ(kept->name, item["name"]);
    EXPECT_EQ(kept->src, item["src"]);
  }
  EXPECT_EQ(saved_item(back, video["id"])->thumb, path_text(thumb_file));
}

}  // namespace
