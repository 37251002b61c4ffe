#include "base/os/folder_listing.h"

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

std::map<std::string, EntryKind> listed(FolderListing& listing) {
  std::map<std::string, EntryKind> out;
  while (auto e = listing.next()) EXPECT_TRUE(out.emplace(std::string(e->name), e->kind).second) << e->name;
  return out;
}

TEST(FolderListing, EachEntryComesWithItsOwnKindAndLinksAreNeverOpenedAsFolders) {
  test_support::TempDir dir;
  fs::create_directories(dir.path() / "sub" / "inner");
  std::ofstream(dir.path() / "file.txt") << "x";
  fs::create_directory_symlink(dir.path() / "sub", dir.path() / "to sub");
  fs::create_symlink(dir.path() / "gone", dir.path() / "dangling");

  auto top = FolderListing::open(dir.path());
  ASSERT_TRUE(top.ok()) << top.error();
  EXPECT_EQ(listed(*top), (std::map<std::string, EntryKind>{{"sub", EntryKind::kFolder},
                                                            {"file.txt", EntryKind::kOther},
                                                            {"to sub", EntryKind::kLink},
                                                            {"dangling", EntryKind::kLink}}));
  auto sub = top->open_child("sub");
  ASSERT_TRUE(sub.ok()) << sub.error();
  EXPECT_EQ(listed(*sub), (std::map<std::string, EntryKind>{{"inner", EntryKind::kFolder}}));
  EXPECT_FALSE(top->open_child("to sub").ok()) << "a link in a folder's place is not followed";
  EXPECT_FALSE(top->open_child("file.txt").ok());
  EXPECT_FALSE(FolderListing::open(dir.path() / "missing").ok());
}

}  // namespace
