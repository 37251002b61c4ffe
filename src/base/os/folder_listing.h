// The entries of one folder as the system lists them, each with its kind as the listing itself
// tells it, so that walking a tree needs no look-up per entry. Each system has its own
// implementation file beside this one; error texts are the system's description of the failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"

namespace base::os {

enum class EntryKind {
  kFolder,  // a real folder: not a link or junction to one (a cloud placeholder folder is one)
  kLink,    // a symbolic link or junction, to whatever it points
  kOther,   // a file, or anything else that is neither
};

struct FolderEntry {
  std::string_view name;  // as the system gives it (UTF-8 where names are UTF-16); valid until next()
  EntryKind kind;
};

class FolderListing {
 public:
  static Result<FolderListing> open(const std::filesystem::path& path);
  FolderListing(FolderListing&& other) noexcept;
  FolderListing& operator=(FolderListing&& other) noexcept;
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;
  ~FolderListing();

  // The folder of this one named `name`, opened without following a link put in its place.
  Result<FolderListing> open_child(std::string_view name) const;
  // The next entry, "." and ".." left out; none at the end or once reading fails. An entry whose
  // kind cannot be read is left out.
  std::optional<FolderEntry> next();

 private:
  explicit FolderListing(void* dir) : dir_(dir) {}
  // A listing of the open folder `handle`, which it takes over (closes it on failure).
  static Result<FolderListing> adopt(std::intptr_t handle);
  void* dir_ = nullptr;
};

}  // namespace base::os
