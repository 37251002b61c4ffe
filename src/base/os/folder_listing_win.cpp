#include "base/os/folder_listing.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "base/os/windows_support.h"

namespace base::os {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// An open folder, read a buffer of entries at a time.
struct Listing {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring path;
  alignas(8) std::byte buffer[32 * 1024];
  const FILE_FULL_DIR_INFO* entry = nullptr;  // the next one in the buffer, if any
  bool restart = true, done = false;
  std::string name;

  ~Listing() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }

  // The next entry read from the folder; null at the end or once reading fails.
  const FILE_FULL_DIR_INFO* read() {
    if (!entry) {
      if (done) return nullptr;
      const auto kind = restart ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo;
      restart = false;
      if (!::GetFileInformationByHandleEx(handle, kind, buffer, sizeof buffer)) {
        done = true;
        return nullptr;
      }
      entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer);
    }
    const FILE_FULL_DIR_INFO* e = entry;
    entry = e->NextEntryOffset ? reinterpret_cast<const FILE_FULL_DIR_INFO*>(
                                     reinterpret_cast<const std::byte*>(e) + e->NextEntryOffset)
                               : nullptr;
    return e;
  }
};

Listing* listing_of(void* d) { return static_cast<Listing*>(d); }

// For a reparse point, the directory listing gives its tag where the extended attributes' size
// would be.
bool is_link(DWORD attributes, DWORD tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

// Opens `path` as a folder, never through a link in its last place.
Result<std::unique_ptr<Listing>> open_folder(std::wstring path) {
  HANDLE h = ::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return err(windows::last_error_text());
  auto listing = std::make_unique<Listing>();
  listing->handle = h;
  listing->path = std::move(path);
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info))
    return err(windows::last_error_text());
  if (is_link(info.FileAttributes, info.ReparseTag)) return err(windows::error_text(ERROR_CANT_ACCESS_FILE));
  if (!(info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return err(windows::error_text(ERROR_DIRECTORY));
  return listing;
}

}  // namespace

Result<FolderListing> FolderListing::adopt(std::intptr_t handle) {
  return FolderListing(reinterpret_cast<void*>(handle));
}

Result<FolderListing> FolderListing::open(const std::filesystem::path& path) {
  QB_TRY(listing, open_folder(path.native()));
  return adopt(reinterpret_cast<std::intptr_t>(listing->release()));
}

Result<FolderListing> FolderListing::open_child(std::string_view name) const {
  // The parent stays open meanwhile, so the child is looked up where the parent is now.
  std::wstring path = listing_of(dir_)->path;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  path += windows::to_wide(name);
  QB_TRY(listing, open_folder(std::move(path)));
  return adopt(reinterpret_cast<std::intptr_t>(listing->release()));
}

FolderListing::FolderListing(FolderListing&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)) {}

FolderListing& FolderListing::operator=(FolderListing&& other) noexcept {
  if (this != &other) {
    delete listing_of(dir_);
    dir_ = std::exchange(other.dir_, nullptr);
  }
  return *this;
}

FolderListing::~FolderListing() { delete listing_of(dir_); }

std::optional<FolderEntry> FolderListing::next() {
  Listing* l = listing_of(dir_);
  if (!l) return std::nullopt;
  while (const FILE_FULL_DIR_INFO* e = l->read()) {
    const std::wstring_view wide(e->FileName, e->FileNameLength / sizeof(wchar_t));
    if (wide == L"." || wide == L"..") continue;
    l->name = windows::to_utf8(wide);
    const EntryKind kind = is_link(e->FileAttributes, e->EaSize)               ? EntryKind::kLink
                           : (e->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kFolder
                                                                           : EntryKind::kOther;
    return FolderEntry{l->name, kind};
  }
  return std::nullopt;
}

}  // namespace base::os
