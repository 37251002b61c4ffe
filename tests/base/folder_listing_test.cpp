/*
 * Builds a small tree in a temporary folder and checks what FolderListing reports about it. Links
 * are made first, and each counts in the expected result only if the system really made it. The
 * top folder is listed to its end, and the same object then opens entries by name, so one listing
 * serves both uses. Names that are not real folders must fail to open.
 */
#include "base/os/folder_listing.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using base::os::EntryKind;
using base::os::FolderListing;

// Makes a symbolic link and says whether one is there now: Wine's CreateSymbolicLinkW reports
// success and makes nothing.
bool make_link(const fs::path& target, const fs::path& link, bool folder) {
#ifdef _WIN32
  // The flag that needs no administrator where the developer mode allows it.
  constexpr DWORD kUnprivileged = 0x2;
  ::CreateSymbolicLinkW(link.c_str(), target.c_str(), (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | kUnprivileged);
  // The attributes are those of the link itself, not of its target, so the link to "gone" is found
  // although nothing is there.
  const DWORD attributes = ::GetFileAttributesW(link.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
  if (folder) {
    fs::create_directory_symlink(target, link);
  } else {
    fs::create_symlink(target, link);
  }
  return fs::is_symlink(link);
#endif
}

std::map<std::string, EntryKind> listed(FolderListing& listing) {
  // A name that came twice would fail the emplace and so the test, rather than vanish in the map.
  // The listing is used up afterwards.
  std::map<std::string, EntryKind> out;
  while (auto e = listing.next()) EXPECT_TRUE(out.emplace(std::string(e->name), e->kind).second) << e->name;
  return out;
}

TEST(FolderListing, EachEntryComesWithItsOwnKindAndLinksAreNeverOpenedAsFolders) {
  test_support::TempDir dir;
  fs::create_directories(dir.path() / "sub" / "inner");
  std::ofstream(dir.path() / "file.txt") << "x";
  const bool to_sub = make_link(dir.path() / "sub", dir.path() / "to sub", true);
  const bool dangling = make_link(dir.path() / "gone", dir.path() / "dangling", false);

  auto top = FolderListing::open(dir.path());
  ASSERT_TRUE(top.ok()) << top.error();
  std::map<std::string, EntryKind> expected{{"sub", EntryKind::kFolder}, {"file.txt", EntryKind::kOther}};
  if (to_sub) expected.emplace("to sub", EntryKind::kLink);
  if (dangling) expected.emplace("dangling", EntryKind::kLink);
  EXPECT_EQ(listed(*top), expected);
  auto sub = top->open_child("sub");
  ASSERT_TRUE(sub.ok()) << sub.error();
  EXPECT_EQ(listed(*sub), (std::map<std::string, EntryKind>{{"inner", EntryKind::kFolder}}));
  if (to_sub) {
    EXPECT_FALSE(top->open_child("to sub").ok()) << "a link in a folder's place is not followed";
  }
  EXPECT_FALSE(top->open_child("file.txt").ok());
  EXPECT_FALSE(FolderListing::open(dir.path() / "missing").ok());
  // The skip stands last because it leaves the test: by then everything that does not depend on
  // the missing link has been checked.
  if (!to_sub || !dangling) GTEST_SKIP() << "links left unchecked: this system reported making a symbolic link and made none";
}

}  // namespace
