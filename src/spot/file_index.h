// The launcher's index of the user's files: the user's main folders walked a few levels deep,
// kept for two minutes, and rebuilt by one walk at a time however many searches ask at once.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/json.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace spot {

struct FileEntry {
  std::string name;  // the file name, as valid UTF-8
  std::string path;  // the full path, the same way
  bool dir = false;  // a real folder: not a link or junction to one
  friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

// {name, path, dir} in this order.
base::Json file_entry_json(const FileEntry& entry);

inline constexpr std::array<const char*, 8> kIndexRoots = {
    "Desktop", "Documents", "Downloads", "Pictures", "Videos", "Music", "OneDrive/Desktop", "OneDrive/Documents"};
inline constexpr std::size_t kIndexCap = 20000;  // no folder is opened once the index holds more
inline constexpr int kWalkDepth = 3;             // folders four levels below a root are listed, not entered
inline constexpr std::chrono::seconds kIndexLife{120};

// Appends the entries of `folder` and, while `depth` is above 0, of its real sub-folders. Hidden
// names (".", "~", desktop.ini) and the folders of tools (node_modules, build, _private...) are
// left out. Links are listed as files and never followed; a folder or entry that cannot be read
// adds nothing.
void index_folder(const std::filesystem::path& folder, int depth, std::vector<FileEntry>& out);
// Every root below `home`, in order; nothing without a home folder.
std::vector<FileEntry> walk_user_folders(const std::optional<std::filesystem::path>& home);

using FileEntries = std::shared_ptr<const std::vector<FileEntry>>;

class FileIndex {
 public:
  using Walk = std::function<std::vector<FileEntry>()>;
  FileIndex(base::Clock& clock, Walk walk) : clock_(clock), walk_(std::move(walk)) {}
  FileIndex(const FileIndex&) = delete;
  FileIndex& operator=(const FileIndex&) = delete;

  // The index when it is less than two minutes old; otherwise a new one from a walk. A search
  // that finds a walk under way waits for it and takes what it built, so there is never more
  // than one walk at a time. The lock is not held while walking.
  FileEntries entries();
  // Walks finished so far, and searches waiting for the one under way.
  std::uint64_t walks();
  int waiting();

 private:
  base::Clock& clock_;
  Walk walk_;
  std::mutex mu_;
  std::condition_variable walked_;
  FileEntries index_;
  std::chrono::nanoseconds built_at_{0};
  bool walking_ = false;
  int waiting_ = 0;
  std::uint64_t walks_ = 0;
};

// The walk of the user's folders below the profile folder of `platform`.
FileIndex::Walk profile_walk(platform::Platform& platform);
// The shell's index over the profile folder of `platform`, made on first use on the launcher's
// clock.
std::shared_ptr<FileIndex> file_index(shell::Shell& shell, platform::Platform& platform);

}  // namespace spot
