#include "state/store.h"

#include <iostream>
#include <system_error>

#include "base/file.h"
#include "base/os/file_io.h"
#include "base/path_text.h"
#include "state/builtin.h"
#include "state/secrets.h"
#include "state/settings_json.h"

namespace state {
namespace fs = std::filesystem;

namespace {

constexpr const char* kLibraryFile = "library.json";
constexpr const char* kConfigFile = "config.json";
// Files larger than these are refused unread and kept aside. The settings never come near theirs
// (a record at every bound of bounds.h writes some 5.5 MB); the library's takes some 200,000
// items, far beyond any real one, and whatever a save writes.
constexpr std::uintmax_t kMaxLibraryBytes = 64u << 20;
constexpr std::uintmax_t kMaxConfigBytes = 8u << 20;

// Temporary files of a save that was cut short ("." + name + ".tmp-...").
void remove_stale_temp_files(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = base::path_text(it->path().filename());
    for (const char* file : {kLibraryFile, kConfigFile}) {
      const std::string prefix = "." + std::string(file) + ".tmp-";
      if (name.rfind(prefix, 0) == 0) {
        std::error_code rm;
        fs::remove(it->path(), rm);
      }
    }
  }
}

// Says on the error stream that the file was kept aside, or why it could not be.
void report_aside(const fs::path& path, const std::string& what, const std::string& aside) {
  std::cerr << "estado: " << base::path_text(path.filename()) << " " << what << "; " << aside << "\n";
}

// Keeps the file aside before a save can replace it; `what` says what is wrong with it.
void keep_file_aside(const fs::path& path, const std::string& what) {
  auto kept = base::keep_aside(path);
  report_aside(path, what, kept ? "guardado como " + base::path_text(kept->filename()) : kept.error());
}

void keep_bad_file(const fs::path& path, const std::string& why) { keep_file_aside(path, "ilegible (" + why + ")"); }

// The file's text; none when it is missing, or when it cannot be read or is too large, and is
// then kept aside.
std::optional<std::string> read_state_file(const fs::path& path, std::uintmax_t max_bytes) {
  using Found = base::OwnFile::Found;
  auto r = base::read_own_file(path, max_bytes);
  switch (r.found) {
    case Found::kText: return std::move(r.text);
    case Found::kMissing: return std::nullopt;
    case Found::kTooLarge:
      report_aside(path, "ilegible (más de " + base::bytes_text(max_bytes) + ")",
                   r.kept_as.empty() ? r.why : "guardado como " + base::path_text(r.kept_as.filename()));
      return std::nullopt;
    case Found::kUnreadable: keep_bad_file(path, "no se puede leer"); return std::nullopt;
  }
  return std::nullopt;
}

bool file_identity(const fs::path& path, std::uint64_t& device, std::uint64_t& inode) {
  const auto id = base::os::file_identity(path);
  if (!id) return false;
  device = id->volume;
  inode = id->index;
  return true;
}

// True when library.json is still the file this record last wrote.
bool library_file_current(const AppStateData& data, const fs::path& path) {
  if (!data.library_mark) return false;
  std::error_code ec;
  const auto bytes = fs::file_size(path, ec);
  if (ec) return false;
  const auto written = fs::last_write_time(path, ec);
  std::uint64_t device = 0, inode = 0;
  return !ec && bytes == data.library_mark->bytes && written == data.library_mark->written &&
         file_identity(path, device, inode) && device == data.library_mark->device && inode == data.library_mark->inode;
}

void report_unsaved(const char* file, const std::string& why) {
  std::cerr << "estado: no pude guardar " << file << ": " << why << "\n";
}

// The file's new content in its temporary file, or none with the failure reported.
std::optional<base::FileReplacement> or_report(const char* file, base::Result<base::FileReplacement> made) {
  if (made) return std::move(*made);
  report_unsaved(file, made.error());
  return std::nullopt;
}

// library.json's new text in its temporary file; none when the file still holds the items, or
// when the text could not be written (reported).
std::optional<base::FileReplacement> write_library_file(AppStateData& data) {
  const fs::path path = data.dir / kLibraryFile;
  // The pieces stay as they are until the next save, so they are gathered and written a
  // megabyte at a time, each batch in one call; the first is written while the rest is compared
  // and made, and the disk takes each batch while the next is made.
  constexpr std::size_t kBatch = 1u << 20;
  std::optional<base::Result<base::FileReplacement>> file;
  std::vector<std::string_view> batch;
  std::size_t batched = 0;
  auto write_batch = [&] {
    if (!file) file = base::FileReplacement::begin(path);
    if (*file) (void)(*file)->append(batch);  // a failure is the commit's
    batch.clear();
    batched = 0;
  };
  const state::TextSink sink = [&](std::string_view piece) {
    batch.push_back(piece);
    if ((batched += piece.size()) >= kBatch) write_batch();
  };
  if (!update_library_text(data.library_text, data.library, sink)) {
    if (library_file_current(data, path)) return std::nullopt;
    write_library_text(data.library_text, sink);
  }
  write_batch();
  data.library_mark.reset();
  return or_report(kLibraryFile, std::move(*file));
}

void mark_library_file(AppStateData& data) {
  const fs::path path = data.dir / kLibraryFile;
  std::error_code ec;
  LibraryMark mark{fs::file_size(path, ec), {}};
  if (!ec) mark.written = fs::last_write_time(path, ec);
  if (!ec && file_identity(path, mark.device, mark.inode)) data.library_mark = mark;
}

// config.json's new text in its temporary file; none when it cannot be made (reported), and
// then the file is left as it is. A key that cannot be protected is left as the file had it,
// and counted in `unprotected`.
std::optional<base::FileReplacement> write_config_file(AppStateData& data, UnprotectedKeys& unprotected) {
  return or_report(kConfigFile, [&]() -> base::Result<base::FileReplacement> {
    if (!data.files) return base::err("sin protección de claves");
    unprotected = seal_secrets(data.config, *data.files);
    std::optional<Config> as_saved;
    if (unprotected.any()) {
      std::cerr << "estado: " << kConfigFile << ": una clave no se pudo proteger y no se guardó\n";
      as_saved = with_unsealed_keys_as_before(data.config);
    }
    QB_TRY(text, serialize_settings_pretty(as_saved ? *as_saved : data.config, *data.files));
    QB_TRY(file, base::FileReplacement::begin(data.dir / kConfigFile));
    QB_TRY_OK(file->append(*text));
    return std::move(*file);
  }());
}

}  // namespace

AppStateData load_state(const fs::path& dir, platform::Files& files) {
  AppStateData data;
  data.dir = dir;
  data.files = &files;
  std::error_code ec;
  fs::create_directories(dir / "library" / "thumbs", ec);
  remove_stale_temp_files(dir);

  std::vector<Item> saved;
  const fs::path library_path = dir / kLibraryFile;
  if (auto text = read_state_file(library_path, kMaxLibraryBytes)) {
    auto items = read_library(*text);
    if (items)
      saved = std::move(*items);
    else
      keep_bad_file(library_path, items.error());
  }

  data.library = builtin_wallpapers();
  for (auto& item : saved) {
    if (item.builtin) continue;
    std::error_code exists_ec;
    if (fs::exists(base::to_path(item.src), exists_ec)) data.library.push_back(std::move(item));
  }

  bool save_now = false;
  const fs::path config_path = dir / kConfigFile;
  if (auto text = read_state_file(config_path, kMaxConfigBytes)) {
    auto read = read_settings(*text, files);
    if (read) {
      data.config = std::move(read->config);
      // A key in the clear leaves the disk at once. Settings given as a list of values rather
      // than as a record, or past their bounds, are saved as read, the file as written kept
      // aside (but never one that holds a key in the clear).
      save_now = read->plain_secret || !read->record_form || read->bounded;
      if (save_now && !read->plain_secret)
        keep_file_aside(config_path, read->record_form ? "con listas o textos más allá de sus límites"
                                                       : "con los ajustes en una lista, no en un objeto");
    } else {
      keep_bad_file(config_path, read.error());
    }
  }

  if (save_now) save_state(data);
  return data;
}

UnprotectedKeys save_state(AppStateData& data) {
  // Both files are written before either is flushed, so the disk is waited for once.
  UnprotectedKeys unprotected;
  auto library = write_library_file(data);
  auto config = write_config_file(data, unprotected);
  std::vector<base::FileReplacement*> files;
  if (library) files.push_back(&*library);
  if (config) files.push_back(&*config);
  const std::vector<base::Status> done = base::commit_together(files);
  std::size_t next = 0;
  if (library) {
    if (const auto& st = done[next++]; st)
      mark_library_file(data);
    else
      report_unsaved(kLibraryFile, st.error());
  }
  if (config)
    if (const auto& st = done[next]; !st) report_unsaved(kConfigFile, st.error());
  return unprotected;
}

}  // namespace state
