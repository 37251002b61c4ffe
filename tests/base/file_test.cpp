#include "base/file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

TEST(AtomicWrite, ReplacesWholeAndLeavesNoTemporaries) {
  test_support::TempDir dir;
  const auto p = dir.path() / "config.json";
  ASSERT_TRUE(base::write_file_atomic(p, "first").ok());
  ASSERT_TRUE(base::write_file_atomic(p, "second, longer").ok());
  EXPECT_EQ(*base::read_file(p), "second, longer");
  int files = 0;
  for (auto& e : fs::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
  EXPECT_FALSE(base::write_file_atomic(dir.path() / "missing" / "x.json", "x").ok());
}

TEST(AtomicWrite, AFailedReplaceSaysWhyAndLeavesNoTemporary) {
  test_support::TempDir dir;
  const auto taken = dir.path() / "taken";
  fs::create_directories(taken / "inside");
  auto st = base::write_file_atomic(taken, "x");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "cannot replace " + taken.string() + ": Is a directory");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, KeepAsideMovesTheUnreadableFile) {
  test_support::TempDir dir;
  const auto p = dir.path() / "library.json";
  ASSERT_TRUE(base::write_file_atomic(p, "{broken").ok());
  auto bad = base::keep_aside(p);
  ASSERT_TRUE(bad.ok()) << bad.error();
  EXPECT_FALSE(fs::exists(p));
  EXPECT_EQ(*base::read_file(*bad), "{broken");
  EXPECT_FALSE(base::read_file(p).ok());
}
