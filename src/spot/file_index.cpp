#include "spot/file_index.h"

#include <algorithm>

#include "base/unicode.h"
#include "spot/spot_state.h"

namespace spot {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 9> kSkippedFolders = {
    "node_modules", "$RECYCLE.BIN", "venv", ".venv", "dist", "build", "target", "AppData", "__pycache__"};

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

bool hidden_name(std::string_view name) {
  return name.empty() || name.front() == '.' || name.front() == '~' || equals_ascii_nocase(name, "desktop.ini");
}

bool skipped_folder(std::string_view name) {
  return name.front() == '_' || std::find(kSkippedFolders.begin(), kSkippedFolders.end(), name) != kSkippedFolders.end();
}

}  // namespace

base::Json file_entry_json(const FileEntry& e) { return base::Json{{"name", e.name}, {"path", e.path}, {"dir", e.dir}}; }

void index_folder(const fs::path& folder, int depth, std::vector<FileEntry>& out) {
  if (out.size() > kIndexCap) return;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::string name = base::utf8_lossy(entry.path().filename().string());
    if (hidden_name(name)) continue;
    std::error_code st_ec;
    // The entry itself, not what a link points to: a link to a folder is never entered.
    const fs::file_status st = entry.symlink_status(st_ec);
    if (st_ec) continue;
    const bool real_dir = fs::is_directory(st);
    if (real_dir && skipped_folder(name)) continue;
    out.push_back({std::move(name), base::utf8_lossy(entry.path().string()), real_dir});
    if (real_dir && depth > 0) index_folder(entry.path(), depth - 1, out);
  }
}

std::vector<FileEntry> walk_user_folders(const std::optional<fs::path>& home) {
  std::vector<FileEntry> out;
  if (!home) return out;
  for (const char* root : kIndexRoots) index_folder(*home / fs::path(root).make_preferred(), kWalkDepth, out);
  return out;
}

FileEntries FileIndex::entries() {
  std::unique_lock lock(mu_);
  for (;;) {
    if (index_ && clock_.monotonic() - built_at_ < kIndexLife) return index_;
    if (!walking_) break;
    const std::uint64_t seen = walks_;
    ++waiting_;
    walked_.wait(lock, [&] { return !walking_; });
    --waiting_;
    // The walk waited for built the index just now (unless it failed, then walk again).
    if (walks_ != seen && index_) return index_;
  }
  walking_ = true;
  lock.unlock();
  FileEntries built;
  try {
    built = std::make_shared<const std::vector<FileEntry>>(walk_());
  } catch (...) {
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
