/*
 * Reads a folder through a DIR stream, which dir_ holds as an untyped pointer. Both ways of
 * opening get a descriptor first and pass it to adopt(), which makes the stream from it; next()
 * then steps that stream until it ends. A moved-from listing holds null, which next() and the
 * destructor accept, while open_child() needs one that is still open.
 */
#include "base/os/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace base::os {
namespace {

DIR* dir_of(void* d) { return static_cast<DIR*>(d); }

}  // namespace

Result<FolderListing> FolderListing::adopt(std::intptr_t handle) {
  const int fd = static_cast<int>(handle);
  // The failed open was this call's argument, so errno still holds its reason.
  if (fd < 0) return err(std::strerror(errno));
  DIR* d = ::fdopendir(fd);
  if (!d) {
    const int saved = errno;
    ::close(fd);
    return err(std::strerror(saved));
  }
  return FolderListing(d);
}

Result<FolderListing> FolderListing::open(const std::filesystem::path& path) {
  return adopt(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Result<FolderListing> FolderListing::open_child(std::string_view name) const {
  const std::string child(name);
  // Resolved from the open descriptor, so renaming the parent meanwhile does no harm; O_NOFOLLOW
  // makes a link in the child's place fail.
  return adopt(::openat(::dirfd(dir_of(dir_)), child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

FolderListing::FolderListing(FolderListing&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)) {}

FolderListing& FolderListing::operator=(FolderListing&& other) noexcept {
  if (this != &other) {
    if (dir_) ::closedir(dir_of(dir_));
    dir_ = std::exchange(other.dir_, nullptr);
  }
  return *this;
}

FolderListing::~FolderListing() {
  if (dir_) ::closedir(dir_of(dir_));
}

std::optional<FolderEntry> FolderListing::next() {
  while (dir_) {
    const dirent* e = ::readdir(dir_of(dir_));
    if (!e) return std::nullopt;
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {  // a file system that does not say: ask for this entry
      struct stat st;
      // Without the flag, a link to a folder would pass for a folder.
      if (::fstatat(::dirfd(dir_of(dir_)), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    return FolderEntry{name, type == DT_DIR ? EntryKind::kFolder : type == DT_LNK ? EntryKind::kLink : EntryKind::kOther};
  }
  return std::nullopt;
}

}  // namespace base::os
