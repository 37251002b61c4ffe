/*
 * Drives imports from file paths to library items through the app's own commands, with media files
 * made on the spot. A path is judged by kind, size and content and copied under a fresh id, and
 * the reply lists the new items in the order of the paths. If some paths are taken, the refusals
 * of the others arrive together in one toast; a path refused on its own makes the call fail with
 * that text. Toasts stay among the captured events until take_events empties them, and the UI
 * language is set outside the fixture, so expected texts depend on both.
 */
#include "wall/import.h"

#include <sys/stat.h>

#include <thread>

#include "base/file.h"
#include "base/unicode.h"
#include "media/image.h"
#include "wall/import_limits.h"
#include "wall/names.h"
#include "test_media.h"
#include "wall_fixture.h"

namespace {
namespace fs = std::filesystem;
using base::Json;
using wall_test::WallTest;

using wall_test::write;

// The last extension goes, then dots, dashes and underscores become spaces, runs of spaces shrink
// to one and the first letter is raised: "my_beach-clip.final.MP4" loses .MP4 and becomes "My
// beach clip final". A name with nothing left falls back to "Fondo", and one raised letter can
// turn into two, as ß does.
TEST(ImportNames, DisplayNamesFromFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"/v/my_beach-clip.final.MP4", "My beach clip final"},
      {"/v/___.png", "Fondo"},
      {"/v/night.city", "Night"},
      {"/v/night.city/", "Night"},
      {"/v/.hidden", "Hidden"},
      {"/v/éclair  de   lune.webm", "Éclair de lune"},
      {"/v/ßtraße.jpg", "SStraße"},
      {"/v/ǆungla.gif", "Ǆungla"},
      {"/v/  .mp4", "Fondo"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(wall::title_from_file_name(path), name) << path;
  // Counts characters, not bytes: ñ takes two bytes in UTF-8, so three bytes would give just "ña".
  EXPECT_EQ(base::first_chars("ñandú", 3), "ñan");
}

TEST(ImportIds, FreshIdsOfLettersAndDigits) {
  // The clock stands still, so both ids share their first 17 characters, a w and the 16 hex digits
  // of the nanoseconds; the last three tell them apart.
  base::ManualClock clock(std::chrono::system_clock::time_point{} + std::chrono::nanoseconds(0x1234abcd5678ef01));
  const auto a = wall::new_item_id(clock), b = wall::new_item_id(clock);
  EXPECT_EQ(a.size(), 20u);
  EXPECT_EQ(a.substr(0, 17), "w1234abcd5678ef01");
  EXPECT_NE(a, b) << "the counter keeps ids of one clock tick apart";
  EXPECT_EQ(a.find_first_not_of("w0123456789abcdef"), std::string::npos);
}

class Import : public WallTest {
 protected:
  void SetUp() override {
    WallTest::SetUp();
    start();
  }
  base::Result<Json> import(const std::vector<std::string>& paths) { return call("main", "import_paths", {{"paths", paths}}); }
  std::string p(const std::string& rel) { return (home() / rel).string(); }
  // Reading the toasts does not use them up, so a test can ask twice.
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (const auto& e : sent("tovask:toast")) out.push_back(e.payload.get<std::string>());
    return out;
  }
};

TEST_F(Import, EachKindIsCopiedUnderAFreshId) {
  const auto clip = wall_test::make_video(sim_->processes(), home() / "my_beach-clip.final.MP4", "64x48", wall_test::kH264);
  wall_test::make_picture(sim_->processes(), home() / "sunset.png");
  write(home() / "page.html", "<p>hi</p>");
  write(home() / "night.city" / "index.html", "<canvas></canvas>");
  write(home() / "night.city" / "js" / "scene.js", std::string(30, 'j'));
  auto r = import({p("my_beach-clip.final.MP4"), p("sunset.png"), p("page.html"), p("night.city")});
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 4u);
  const Json& video = (*r)[0];
  EXPECT_EQ(video["kind"], "video");
  EXPECT_EQ(video["name"], "My beach clip final");
  // The copy's extension is in lower case: .MP4 goes in, .mp4 comes out.
  EXPECT_EQ(video["src"], (library() / (video["id"].get<std::string>() + ".mp4")).string());
  EXPECT_TRUE(video["thumb"].is_null());
  EXPECT_EQ(video["size"], fs::file_size(clip));
  EXPECT_EQ(video["builtin"], false);
  EXPECT_GT(video["added"].get<std::uint64_t>(), 1700000000u);
  EXPECT_EQ((*r)[1]["kind"], "image");
  EXPECT_EQ((*r)[1]["thumb"], (*r)[1]["src"]) << "an image is its own thumbnail";
  EXPECT_EQ((*r)[2]["kind"], "scene");
  const Json& folder = (*r)[3];
  EXPECT_EQ(folder["kind"], "scene");
  EXPECT_EQ(folder["name"], "Night");
  EXPECT_EQ(folder["src"], (library() / folder["id"].get<std::string>() / "index.html").string());
  // 17 bytes of index.html and 30 of js/scene.js.
  EXPECT_EQ(folder["size"], 17 + 30) << "every file of the tree";
  EXPECT_TRUE(fs::exists(library() / folder["id"].get<std::string>() / "js" / "scene.js"));
  EXPECT_TRUE(fs::exists(home() / "my_beach-clip.final.MP4")) << "the user's file stays";
  EXPECT_TRUE(toasts().empty());

  const auto lib = snapshot().library;
  EXPECT_EQ(lib.back().id, folder["id"]) << "appended in the order of the paths";
  std::string saved;
  // With a zero byte as the delimiter getline reads the file to its end, since JSON text holds
  // none.
  std::getline(std::ifstream(dir() / "library.json"), saved, '\0');
  EXPECT_NE(saved.find(video["id"].get<std::string>()), std::string::npos);

  auto again = import({p("sunset.png")});
  ASSERT_TRUE(again.ok());
  EXPECT_NE((*again)[0]["id"], (*r)[1]["id"]) << "the same file twice: two items, two copies";
}

TEST_F(Import, RefusalsAreNamedAndDoNotStopTheOthers) {
  write(home() / "movie.avi", "x");
  write(home() / "notes.txt", "x");
  write(home() / "README", "x");
  write(home() / "empty" / "style.css", "x");
  wall_test::make_video(sim_->processes(), home() / "ok.webm", "64x48", {"-c:v", "libvpx-vp9", "-deadline", "realtime"});
  auto alone = import({p("movie.avi")});
  ASSERT_FALSE(alone.ok());
  EXPECT_EQ(alone.error(),
            "“Movie”: .avi can't be played with hardware acceleration. Convert it to MP4 (H.264/H.265) or WebM.");

  // missing.mp4 has a supported extension, so it gets as far as the file system, whose reason ends
  // the message. README has no extension, which leaves a bare dot in its text.
  auto mixed = import({p("movie.avi"), p("notes.txt"), p("README"), p("empty"), p("missing.mp4"), p("ok.webm")});
  ASSERT_TRUE(mixed.ok()) << mixed.error();
  ASSERT_EQ(mixed->size(), 1u);
  EXPECT_EQ((*mixed)[0]["name"], "Ok");
  ASSERT_EQ(toasts().size(), 1u);
  EXPECT_EQ(toasts()[0],
            "“Movie”: .avi can't be played with hardware acceleration. Convert it to MP4 (H.264/H.265) or WebM.\n"
            "“Notes”: .txt format not supported\n"
            "“README”: . format not supported\n"
            "“Empty”: a scene folder must contain an index.html\n"
            "“Missing”: couldn't copy it into the library: " +
                std::error_code(ENOENT, std::generic_category()).message());

  sh_->take_events();
  // An empty list is no failure: the reply is ok with an empty array, unlike a list whose one path
  // is refused.
  auto none = import({});
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, Json::array());
  EXPECT_TRUE(toasts().empty());

  state::set_ui_lang(state::UiLang::kFrench);
  EXPECT_EQ(import({p("notes.txt")}).error(), "« Notes » : format .txt non pris en charge");
  // The file system's refusal, said in the user's words with its own reason after them.
  state::set_ui_lang(state::UiLang::kSpanish);
  // 304 bytes in one name is past the usual limit of 255, so the file system refuses it without
  // the test having to create anything.
  const std::string too_long = p(std::string(300, 'a') + ".mp4");
  EXPECT_EQ(import({too_long}).error(), "“" + wall::title_from_file_name(too_long) + "”: no pude copiarlo a la biblioteca: " +
                                            std::error_code(ENAMETOOLONG, std::generic_category()).message());
  EXPECT_EQ(snapshot().library.size(), 7u) << "six built-in scenes and the one video";
}

// Each file imported alone: taken, with the word shown for a video the wallpaper page cannot
// play, or refused with its reason and nothing copied.
TEST_F(Import, DamagedFilesAreRefusedAndUnplayableVideosAreNamed) {
  namespace t = wall_test;
  auto& pr = sim_->processes();
  t::make_video(pr, home() / "studio.mov", "64x48", {"-c:v", "prores_ks"});
  t::make_video(pr, home() / "old_phone.mp4", "64x48", {"-c:v", "mpeg4"});
  t::make_video(pr, home() / "fine.mp4", "64x48", t::kH264);
  write(home() / "empty.mp4", "");
  t::zero_media_data(t::make_video(pr, home() / "no_frames.mp4", "64x48", t::kH264));
  write(home() / "not_video.mp4", "some text, and no container at all");
  t::run_ffmpeg(pr, {"-f", "lavfi", "-i", "sine=duration=0.3", "-c:a", "aac", p("song.mp4")});
  // A PNG whose signature and header chunk are whole; a JPEG whole up to its scan's header.
  t::spoil_after(t::make_picture(pr, home() / "torn.png"), 8 + 25);
  const auto jpeg = t::make_picture(pr, home() / "torn.jpg");
  // FF DA opens the scan header. 2 bytes of marker and 12 of header for three colour components
  // make 14, so the damage starts in the coded data.
  t::spoil_after(jpeg, base::read_file(jpeg)->find("\xFF\xDA") + 14);
  t::make_picture(pr, home() / "fine.webp");
  // One box of 24 bytes, as its size field 0x18 says: size, type, brand and version of 4 bytes
  // each, then two more brands. The length is passed because the text holds zero bytes, and the
  // literal is cut after 0x18 because the f of ftyp would be read as another hex digit.
  write(home() / "header.avif", std::string("\0\0\0\x18" "ftyp" "avif" "\0\0\0\0" "mif1miaf", 24));
  write(home() / "words.avif", "not a picture");
  // Asks the decoder for its own wording, so the table does not have to repeat a library's text.
  // The files must be damaged before the table is built, since the call has to fail to have an
  // error.
  const auto decoder_says = [&](const char* name, media::ImageFormat f) {
    return media::decode_image_file(home() / name, f).error();
  };

  using L = state::UiLang;
  struct Case {
    const char* file;
    L lang;
    const char* kind;   // imported as; null when refused
    std::string told;   // the refusal, or the toast of an imported file (empty for none)
  } cases[] = {
      {"studio.mov", L::kEnglish, "video", "“Studio”: ProRes video can't play as a wallpaper, so a playable copy is being made"},
      {"studio.mov", L::kFrench, "video",
       "« Studio » : une vidéo ProRes ne peut pas être lue en fond d'écran, une copie lisible est donc en cours de création"},
      {"old_phone.mp4", L::kEnglish, "video",
       "“Old phone”: MPEG-4 Part 2 video can't play as a wallpaper, so a playable copy is being made"},
      {"fine.mp4", L::kEnglish, "video", ""},
      {"empty.mp4", L::kEnglish, nullptr, "“Empty”: the file is empty"},
      {"no_frames.mp4", L::kEnglish, nullptr, "“No frames”: the video is damaged: not one frame can be decoded"},
      {"no_frames.mp4", L::kSpanish, nullptr, "“No frames”: el video está dañado: no se puede decodificar ningún fotograma"},
      {"not_video.mp4", L::kEnglish, nullptr, "“Not video”: the file is damaged or is not a video"},
      {"song.mp4", L::kEnglish, nullptr, "“Song”: the file has no video stream"},
      {"torn.png", L::kEnglish, nullptr, "“Torn”: the picture is damaged (" + decoder_says("torn.png", media::ImageFormat::kPng) + ")"},
      {"torn.jpg", L::kEnglish, nullptr, "“Torn”: the picture is damaged (" + decoder_says("torn.jpg", media::ImageFormat::kJpeg) + ")"},
      {"fine.webp", L::kEnglish, "image", ""},
      {"header.avif", L::kEnglish, "image", ""},
      {"words.avif", L::kEnglish, nullptr, "“Words”: the picture is damaged (not an AVIF file: its header names no AVIF brand)"},
  };
  // With the error_code the iterator is at its end when the folder cannot be opened, so a library
  // that does not exist yet counts as 0 entries and nothing is thrown.
  const auto files_in_library = [&] {
    std::error_code ec;
    return std::distance(fs::directory_iterator(library(), ec), fs::directory_iterator());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    state::set_ui_lang(c.lang);
    sh_->take_events();
    const auto before = files_in_library();
    auto r = import({p(c.file)});
    // A single refused path makes the call itself fail, and the unchanged count shows that no
    // half-made copy stays behind.
    if (!c.kind) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.told);
      EXPECT_EQ(files_in_library(), before) << "nothing copied";
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ((*r)[0]["kind"], c.kind);
    EXPECT_EQ(toasts(), c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
  }
}

// Files far larger than any wallpaper, made of holes so that they take no disk here: each is
// refused before it is looked into or copied, in the person's language, and nothing is copied.
TEST_F(Import, WhatIsFarLargerThanAWallpaperIsRefusedBeforeItIsCopied) {
  // The text in first stays at the front, and what resize_file adds after it reads as zeros.
  const auto sparse = [&](const fs::path& file, std::uintmax_t size, const std::string& first = "") {
    write(file, first);
    fs::resize_file(file, size);
  };
  sparse(home() / "huge.mp4", wall::kMaxVideoBytes + 1);
  sparse(home() / "vast.png", wall::kMaxPictureBytes + 1);
  sparse(home() / "page.html", std::uintmax_t{512} << 20, "<p>scene</p>");
  write(home() / "deep" / "index.html", "<video src=\"clips/a.mp4\"></video>");
  // Each clip alone is within the folder's bound. Two halves of 4 GiB come to 8 GiB, and the
  // page's own bytes tip it over, so the refusal has to come from the sum.
  sparse(home() / "deep" / "clips" / "a.mp4", wall::kMaxSceneFolderBytes / 2);
  sparse(home() / "deep" / "clips" / "b.mp4", wall::kMaxSceneFolderBytes / 2);
  using L = state::UiLang;
  const struct Case {
    const char* path;
    L lang;
    std::string refusal;
  } cases[] = {
      {"huge.mp4", L::kEnglish, "“Huge”: the file is too large for a wallpaper (over 8 GiB)"},
      {"vast.png", L::kSpanish, "“Vast”: el archivo es demasiado grande para un fondo (más de 256 MiB)"},
      {"page.html", L::kFrench, "« Page » : le fichier est trop volumineux pour un fond d'écran (plus de 64 Mio)"},
      {"deep", L::kEnglish, "“Deep”: the scene folder is too large for a wallpaper (over 8 GiB)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    state::set_ui_lang(c.lang);
    auto r = import({p(c.path)});
    ASSERT_FALSE(r.ok()) << r->dump();
    EXPECT_EQ(r.error(), c.refusal);
    std::error_code ec;
    EXPECT_EQ(std::distance(fs::directory_iterator(library(), ec), fs::directory_iterator()), 1) << "only thumbs";
  }
  state::set_ui_lang(L::kEnglish);

  // Within its bound a page is taken; a folder just past it, one byte over, is not.
  sparse(home() / "page.html", wall::kMaxPageBytes, "<p>scene</p>");
  // A page of exactly kMaxPageBytes passes, so the bound itself is still allowed.
  EXPECT_TRUE(import({p("page.html")}).ok());
  fs::resize_file(home() / "deep" / "index.html", 1);
  EXPECT_FALSE(import({p("deep")}).ok());
}

TEST_F(Import, FolderLinksAreNotFollowed) {
  write(home() / "secret.txt", "outside");
  write(home() / "loop" / "index.html", "<p>scene</p>");
  // If links were followed, again would lead back into loop without end, and up would bring in the
  // whole home folder, loop included.
  fs::create_directory_symlink(home() / "loop", home() / "loop" / "again");
  fs::create_directory_symlink(home(), home() / "loop" / "up");
  fs::create_symlink(home() / "secret.txt", home() / "loop" / "secret.txt");
  // Opening a pipe to read waits for a writer, so an import that tried to copy it would hang.
  ASSERT_EQ(::mkfifo((home() / "loop" / "pipe").c_str(), 0600), 0);
  auto r = import({p("loop")});
  ASSERT_TRUE(r.ok()) << r.error();
  const fs::path copy = library() / (*r)[0]["id"].get<std::string>();
  std::vector<std::string> names;
  // The iterator lists links without entering them, so a link copied as a link would show up here.
  for (const auto& e : fs::recursive_directory_iterator(copy)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"index.html"}) << "no loop, nothing from outside, no pipe";
  // The 12 bytes of the page: the links and the pipe add nothing to the size.
  EXPECT_EQ((*r)[0]["size"], 12);

  write(home() / "link-scene" / "real.html", "x");
  fs::create_symlink(home() / "link-scene" / "real.html", home() / "link-scene" / "index.html");
  EXPECT_EQ(import({p("link-scene")}).error(), "“Link scene”: a scene folder must contain an index.html")
      << "an index.html that is a link is no scene page of the folder";
  ASSERT_EQ(::mkfifo((home() / "live.mp4").c_str(), 0600), 0);
  EXPECT_EQ(import({p("live.mp4")}).error(), "“Live”: only files and scene folders can be imported")
      << "a pipe is never read";
}

TEST_F(Import, ThePickDialogChoosesOrCancels) {
  wall_test::make_video(sim_->processes(), home() / "a.mp4", "64x48", wall_test::kH264);
  std::vector<base::Result<Json>> replies;
  // The two answers are handed out in order: a chosen file for the first dialog, null for the
  // second, which is cancelled.
  const auto seen = answering_dialogs({Json::array({p("a.mp4")}), Json(nullptr)}, [&] {
    replies.push_back(call("main", "pick_files", {{"folder", false}}));
    replies.push_back(call("main", "pick_files", {{"folder", true}}));
  });
  // The references are taken after both calls, because a push_back may move the vector's elements.
  const auto& picked = replies[0];
  const auto& cancelled = replies[1];
  ASSERT_TRUE(picked.ok()) << picked.error();
  ASSERT_EQ(picked->size(), 1u);
  EXPECT_EQ((*picked)[0]["name"], "A");
  // Cancelling is no error: the reply is the same empty array that an import of no paths gives.
  ASSERT_TRUE(cancelled.ok());
  EXPECT_EQ(*cancelled, Json::array());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, "Import wallpapers");
  EXPECT_TRUE(seen[0].open.multiple);
  ASSERT_EQ(seen[0].open.filters.size(), 1u);
  EXPECT_EQ(seen[0].open.filters[0].name, "Videos, images and scenes");
  EXPECT_EQ(seen[0].open.filters[0].extensions.size(), 13u);
  EXPECT_EQ(seen[1].title, "Choose the scene folder (with index.html)");
  EXPECT_TRUE(seen[1].open.directory);
}

}  // namespace
