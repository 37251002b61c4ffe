/*
 * Turns paths into library items in two stages: each path is classified, checked and copied under
 * a new id, then the new items are appended and saved together. A path that fails adds a message
 * and is skipped, so the others still go on. Messages and video optimisation wait until the items
 * are in the library. The copy helpers answer with a size even when it exceeds the bound, so
 * callers must test both for an error and for a size above the limit.
 */
#include "wall/import.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "base/path_text.h"
#include "base/unicode.h"
#include "state/app_state.h"
#include "state/events.h"
#include "state/store.h"
#include "wall/import_checks.h"
#include "wall/import_limits.h"
#include "wall/names.h"
#include "wall/optimizer.h"
#include "wall/texts.h"
#include "wall/video_trouble.h"

namespace wall {
namespace fs = std::filesystem;

namespace {

std::atomic<std::uint32_t> id_counter{0};

const char* const kVideo[] = {"mp4", "webm", "mov", "m4v"};
const char* const kImage[] = {"jpg", "jpeg", "png", "webp", "gif", "avif", "bmp"};
const char* const kScene[] = {"html", "htm"};

template <std::size_t N>
bool one_of(const std::string& ext, const char* const (&list)[N]) {
  for (const char* e : list)
    if (ext == e) return true;
  return false;
}

std::string error_text(const std::error_code& ec) { return ec.message(); }

// The copy of one file; its size, or the error (nothing is left behind on failure). A file larger
// than `most` is not copied, or not kept when it grew past it while being copied, and its size is
// the answer.
base::Result<std::uint64_t> copy_one(const fs::path& from, const fs::path& to, std::uint64_t most) {
  std::error_code ec;
  // A size that cannot be read is no refusal here; the copy that follows meets the problem and
  // reports it.
  if (const auto before = fs::file_size(from, ec); !ec && before > most) return static_cast<std::uint64_t>(before);
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    std::error_code ignore;
    fs::remove(to, ignore);
    return base::err(error_text(ec));
  }
  const auto size = fs::file_size(to, ec);
  if (ec) return 0;
  if (size > most) {
    std::error_code ignore;
    fs::remove(to, ignore);
  }
  return static_cast<std::uint64_t>(size);
}

// A copy refused, in the user's words; the system's reason, which is in its own language, after.
std::string cant_copy(const std::string& title, const std::string& reason) {
  return state::pick_text(text::kCantCopy, {{"", title}}) + ": " + reason;
}

}  // namespace

std::string new_item_id(base::Clock& clock) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clock.system().time_since_epoch()).count();
  // Keeps the low 12 bits, so the suffix runs from 000 to fff and then starts again: ids within
  // one clock tick repeat only after 4096 of them.
  const std::uint32_t n = id_counter.fetch_add(1) & 0xFFF;
  char buf[40];
  // 255 nanoseconds with counter 5 gives "wff005". The longest id is 20 characters, which fits the
  // buffer.
  std::snprintf(buf, sizeof buf, "w%llx%03x", static_cast<unsigned long long>(ns < 0 ? 0 : ns), n);
  return buf;
}

std::uint64_t unix_now_secs(base::Clock& clock) {
  const long long s = base::unix_seconds(clock.system());
  return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

std::string kind_of_extension(const std::string& ext) {
  if (one_of(ext, kVideo)) return "video";
  if (one_of(ext, kImage)) return "image";
  if (one_of(ext, kScene)) return "scene";
  return {};
}

// Recurses with the bytes still allowed, so one bound holds for the whole tree. What was already
// copied stays in `to` after an error or an excess; removing it is the caller's part.
base::Result<std::uint64_t> copy_folder(const fs::path& from, const fs::path& to, std::uint64_t most) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return base::err(error_text(ec));
  fs::directory_iterator it(from, ec);
  if (ec) return base::err(error_text(ec));
  std::uint64_t total = 0;
  for (const fs::directory_entry& e : it) {
    const auto type = e.symlink_status(ec).type();
    if (ec) return base::err(error_text(ec));
    const fs::path target = to / e.path().filename();
    if (type == fs::file_type::directory) {
      auto sub = copy_folder(e.path(), target, most - total);
      if (!sub) return sub;
      total += *sub;
    } else if (type == fs::file_type::regular) {
      // With most 100 and total 70, a file of 50 bytes is allowed 30, is not copied and answers
      // 50; the total of 120 then ends the loop. That return also keeps most - total from wrapping
      // below zero.
      auto n = copy_one(e.path(), target, most - total);
      if (!n) return n;
      total += *n;
    }
    // Links, pipes, sockets and devices are left out.
    if (total > most) return total;
  }
  return total;
}

base::Result<std::vector<state::Item>> import_wallpapers(const Env& env, const std::vector<std::string>& paths) {
  fs::path dir;
  {
    // The lock is held just long enough to copy the folder path, so the slow checks and copies
    // below do not block other users of the state.
    auto s = state::app_state(env.shell).lock();
    dir = s->dir;
  }
  const fs::path library = dir / "library";
  std::vector<state::Item> added;
  // The refusals, and the notices of imported files, in the order of the paths.
  std::vector<std::string> told;
  std::vector<std::string> unplayable;  // the new videos the wallpaper page cannot play
  for (const std::string& text : paths) {
    const std::string id = new_item_id(env.clock);
    const fs::path path = base::to_path(text);
    const std::string title = title_from_file_name(path);
    std::error_code ec;
    fs::create_directories(library, ec);
    state::Item item;
    item.id = id;
    item.name = title;
    if (fs::is_directory(path, ec)) {
      // symlink_status does not follow links: an index.html that is a link is refused, because
      // copy_folder would leave it out and the item would point at a missing file.
      const auto index = fs::symlink_status(path / "index.html", ec);
      if (ec || index.type() != fs::file_type::regular) {
        told.push_back(state::pick_text(text::kSceneNeedsIndex, {{"", title}}));
        continue;
      }
      // Measured first to spare a useless copy; the copy is bounded again because the folder may
      // grow in between.
      if (tree_bytes(path, kMaxSceneFolderBytes) > kMaxSceneFolderBytes) {
        told.push_back(too_large(title, true, kMaxSceneFolderBytes));
        continue;
      }
      const fs::path target = library / base::to_path(id);
      auto size = copy_folder(path, target, kMaxSceneFolderBytes);
      if (!size || *size > kMaxSceneFolderBytes) {
        // Removes the partial tree that copy_folder leaves behind.
        std::error_code ignore;
        fs::remove_all(target, ignore);
        told.push_back(size ? too_large(title, true, kMaxSceneFolderBytes) : cant_copy(title, size.error()));
        continue;
      }
      item.kind = "scene";
      item.src = base::path_text((target / "index.html"));
      item.size = *size;
    } else {
      const fs::path name = path.filename();
      // extension() includes the dot, so "Clip.MP4" gives "MP4" here and "mp4" after lowering, the
      // form kind_of_extension compares with.
      std::string ext = name.has_extension() ? base::path_text(name.extension()).substr(1) : std::string();
      ext = base::to_lower_full(ext);
      const std::string kind = kind_of_extension(ext);
      if (kind.empty()) {
        const auto& t = (ext == "mkv" || ext == "avi") ? text::kNoHardwareDecode : text::kUnsupported;
        told.push_back(state::pick_text(t, {{"", title}, {"ext", ext}}));
        continue;
      }
      // status follows links, so a link to a regular file is accepted. When the status or the size
      // cannot be read, the path goes on and the copy reports the reason.
      const auto type = fs::status(path, ec).type();
      if (!ec && type != fs::file_type::regular) {
        told.push_back(state::pick_text(text::kNotAFile, {{"", title}}));
        continue;
      }
      const std::uint64_t limit = import_limit(kind, false);
      if (const auto bytes = fs::file_size(path, ec); !ec && bytes > limit) {
        told.push_back(too_large(title, false, limit));
        continue;
      }
      const ContentCheck check = check_content(env.platform.media_frames(), path, kind, ext, title);
      if (check.refusal) {
        told.push_back(*check.refusal);
        continue;
      }
      const fs::path target = library / base::to_path(id + "." + ext);
      auto size = copy_one(path, target, limit);
      if (!size || *size > limit) {
        told.push_back(size ? too_large(title, false, limit) : cant_copy(title, size.error()));
        continue;
      }
      item.kind = kind;
      item.src = base::path_text(target);
      // A notice does not stop the import: the video is kept, and its id is remembered so that the
      // optimiser is later told it must encode.
      if (check.notice) {
        told.push_back(*check.notice);
        unplayable.push_back(id);
        mark_video_told(env.shell, id, item.src);
      }
      // An image serves as its own thumbnail.
      if (kind == "image") item.thumb = item.src;
      item.size = *size;
    }
    item.added = unix_now_secs(env.clock);
    added.push_back(std::move(item));
  }
  {
    // Appending and saving share one hold of the lock, so no other change under that lock comes
    // between them.
    auto s = state::app_state(env.shell).lock();
    s->library.insert(s->library.cend(), added.begin(), added.end());
    state::save_state(*s);
  }
  std::string joined;
  for (const auto& r : told) joined += (joined.empty() ? "" : "\n") + r;
  // With nothing added, the messages become the error; an empty list of paths has no messages and
  // succeeds with no items.
  if (added.empty()) {
    if (!told.empty()) return base::err(joined);
    return added;
  }
  if (!told.empty()) state::emit_toast(env.shell, joined);
  for (const auto& item : added)
    if (item.kind == "video") {
      const bool must_encode = std::find(unplayable.begin(), unplayable.end(), item.id) != unplayable.end();
      spawn_video_optimizer(env, item.id, false, must_encode);
    }
  return added;
}

void pick_files(const Env& env, bool folder, const Spawn& spawn, Imported done) {
  shell::OpenDialog d;
  if (folder) {
    d.title = state::pick_text(text::kPickSceneFolder);
    d.directory = true;
  } else {
    d.title = state::pick_text(text::kImportTitle);
    d.multiple = true;
    // Repeats the extensions of kVideo, kImage and kScene; a new one must be added in both places,
    // or the dialog's filter will not offer it.
    d.filters.push_back({std::string(state::pick_text(text::kImportFilter)),
                         {"mp4", "webm", "mov", "m4v", "jpg", "jpeg", "png", "webp", "gif", "avif", "bmp", "html", "htm"}});
  }
  // The callback may run after pick_files has returned, so it holds copies. The copied Env still
  // refers to the shell, platform and clock, which must outlive the dialog and the task.
  env.shell.open_files(std::move(d), [env, folder, spawn, done = std::move(done)](
                                         std::optional<std::vector<fs::path>> paths) {
    std::vector<std::string> texts;
    for (const auto& p : paths.value_or(std::vector<fs::path>{}))
      if (!p.empty()) texts.push_back(base::path_text(p));
    if (folder && texts.size() > 1) texts.resize(1);
    if (texts.empty()) return done(std::vector<state::Item>{});
    // The task gets its own copy of done, which leaves this one usable for reporting a failed
    // start.
    auto started = spawn([env, texts = std::move(texts), done] { done(import_wallpapers(env, texts)); });
    if (!started) done(base::err(started.error()));
  });
}

base::Json items_json(const std::vector<state::Item>& items) {
  base::Json out = base::Json::array();
  for (const auto& i : items) out.push_back(state::item_json(i));
  return out;
}

}  // namespace wall
