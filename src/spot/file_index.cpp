/*
 * Walks the user's folders into one flat list, each folder entered coming right before its
 * contents, and shares that list between threads as a read-only snapshot. index_folder opens a
 * root, and index_open_folder recurses into children opened through their parent's listing.
 * FileIndex::entries returns the current list, waits for a walk under way, or walks on the calling
 * thread; one mutex guards the list, its time and the counters. A list already given out outlives
 * its replacement, since each holder shares ownership.
 */
#include "spot/file_index.h"

#include <algorithm>

#include "base/os/folder_listing.h"
#include "base/path_text.h"
#include "base/unicode.h"
#include "spot/spot_state.h"

namespace spot {

namespace fs = std::filesystem;

namespace {

// Compared with exact case, so "build" is skipped but "Build" is entered. Only folders are tested:
// a file with one of these names is still listed.
constexpr std::array<std::string_view, 9> kSkippedFolders = {
    "node_modules", "$RECYCLE.BIN", "venv", ".venv", "dist", "build", "target", "AppData", "__pycache__"};

constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

bool hidden_name(std::string_view name) {
  return name.empty() || name.front() == '.' || name.front() == '~' || equals_ascii_nocase(name, "desktop.ini");
}

// Needs a non-empty name because of front(); the caller makes sure of it by testing hidden_name
// first.
bool skipped_folder(std::string_view name) {
  return name.front() == '_' || std::find(kSkippedFolders.begin(), kSkippedFolders.end(), name) != kSkippedFolders.end();
}

// Lists one open folder whose path, as text, is `folder_text`. The kinds come with the listing
// and each path is the folder's text and the name, so an entry costs no look-up of its own.
void index_open_folder(base::os::FolderListing& listing, const std::string& folder_text, int depth,
                       std::vector<FileEntry>& out) {
  // Avoids a doubled separator when the folder is a drive's root: "C:\" and "a" give "C:\a", as
  // "C:\Users" and "a" give "C:\Users\a".
  const bool ends_in_separator = !folder_text.empty() && (folder_text.back() == '/' || folder_text.back() == kSeparator);
  while (auto entry = listing.next()) {
    std::string name = base::utf8_lossy(entry->name);
    if (hidden_name(name)) continue;
    // The entry itself, not what a link points to: a link to a folder is never entered.
    const bool real_dir = entry->kind == base::os::EntryKind::kFolder;
    if (real_dir && skipped_folder(name)) continue;
    std::string path;
    path.reserve(folder_text.size() + 1 + name.size());
    path.append(folder_text);
    if (!ends_in_separator) path += kSeparator;
    path.append(name);
    out.push_back({std::move(name), std::move(path), real_dir});
    // The cap is tested before a folder is opened, not for each entry: at exactly 20000 entries
    // one more folder is still opened and listed in full, so the list can end up longer than the
    // cap.
    if (!real_dir || depth <= 0 || out.size() > kIndexCap) continue;
    // Opened by the name the listing gave, not by the UTF-8 text, which may have lost characters
    // and no longer lead to the folder.
    auto child = listing.open_child(entry->name);  // the listing's name holds until next()
    if (!child) continue;
    // This must be a copy: the recursion appends to out, and when the vector grows a reference to
    // out.back().path would dangle.
    const std::string child_text = out.back().path;
    index_open_folder(*child, child_text, depth - 1, out);
  }
}

}  // namespace

base::Json file_entry_json(const FileEntry& e) { return base::Json{{"name", e.name}, {"path", e.path}, {"dir", e.dir}}; }

void index_folder(const fs::path& folder, int depth, std::vector<FileEntry>& out) {
  if (out.size() > kIndexCap) return;
  auto listing = base::os::FolderListing::open(folder);
  if (!listing) return;
  index_open_folder(*listing, base::utf8_lossy(base::path_text(folder)), depth, out);
}

std::vector<FileEntry> walk_user_folders(const std::optional<fs::path>& home) {
  std::vector<FileEntry> out;
  if (!home) return out;
  // make_preferred turns "OneDrive/Desktop" into the platform's own separators, so stored paths do
  // not mix two kinds.
  for (const char* root : kIndexRoots) index_folder(*home / base::to_path(root).make_preferred(), kWalkDepth, out);
  return out;
}

FileEntries FileIndex::entries() {
  std::unique_lock lock(mu_);
  for (;;) {
    if (index_ && clock_.monotonic() - built_at_ < kIndexLife) return index_;
    if (!walking_) break;
    // walks_ rises only when a walk succeeds. With 4 seen here, a waiter that wakes to 5 takes the
    // new index; after a failed walk it still reads 4, loops, and either starts a walk itself or
    // waits for another waiter's.
    const std::uint64_t seen = walks_;
    ++waiting_;
    walked_.wait(lock, [&] { return !walking_; });
    --waiting_;
    // The walk waited for built the index just now (unless it failed, then walk again).
    if (walks_ != seen && index_) return index_;
  }
  // Set under the same lock that found it false, so no second caller can start a walk once the
  // lock is released.
  walking_ = true;
  lock.unlock();
  FileEntries built;
  try {
    built = std::make_shared<const std::vector<FileEntry>>(walk_());
  } catch (...) {
    // Without clearing the flag and waking the waiters, they would wait forever. The exception
    // reaches only the caller that walked.
    lock.lock();
    walking_ = false;
    walked_.notify_all();
    throw;
  }
  const auto now = clock_.monotonic();
  lock.lock();
  index_ = built;
  built_at_ = now;
  walking_ = false;
  ++walks_;
  walked_.notify_all();
  return built;
}

std::uint64_t FileIndex::walks() {
  std::lock_guard lock(mu_);
  return walks_;
}

int FileIndex::waiting() {
  std::lock_guard lock(mu_);
  return waiting_;
}

// The profile folder is looked up anew on each walk. The platform is held by reference, so it must
// outlive every index that uses this walk.
FileIndex::Walk profile_walk(platform::Platform& platform) {
  return [&platform] {
    std::optional<fs::path> home;
    if (auto profile = platform.files().known_folder(platform::KnownFolder::kProfile)) home = *profile;
    return walk_user_folders(home);
  };
}

std::shared_ptr<FileIndex> file_index(shell::Shell& shell, platform::Platform& platform) {
  if (auto existing = shell.state<FileIndex>()) return existing;
  shell.manage<FileIndex>(std::make_shared<FileIndex>(spot_state(shell)->clock(), profile_walk(platform)));  // the first one made stays
  return shell.state<FileIndex>();
}

}  // namespace spot
