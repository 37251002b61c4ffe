#include "base/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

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

namespace {

int entries(const fs::path& dir) {
  return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

TEST(AtomicWrite, ReplacementsCommittedTogetherSucceedOrFailEachAlone) {
  test_support::TempDir dir;
  const auto big = dir.path() / "library.json";
  const auto small = dir.path() / "config.json";
  const auto taken = dir.path() / "taken";
  ASSERT_TRUE(base::write_file_atomic(big, "old").ok());
  fs::create_directories(taken / "inside");
  // Pieces of every size around the steps in which the content goes on to the disk.
  std::string expected;
  auto library = base::FileReplacement::begin(big);
  ASSERT_TRUE(library.ok()) << library.error();
  for (std::size_t n : {1u, (1u << 20) - 1, 1u << 20, 3u << 20, 7u}) {
    const std::string piece(n, static_cast<char>('a' + expected.size() % 26));
    expected += piece;
    ASSERT_TRUE(library->append(piece).ok());
  }
  EXPECT_EQ(*base::read_file(big), "old") << "nothing is replaced before the commit";
  auto config = base::FileReplacement::begin(small);
  auto blocked = base::FileReplacement::begin(taken);
  ASSERT_TRUE(config.ok() && blocked.ok());
  ASSERT_TRUE(config->append("{}").ok());
  ASSERT_TRUE(blocked->append("x").ok());

  base::FileReplacement* files[] = {&*library, &*blocked, &*config};
  const auto done = base::commit_together(files);
  ASSERT_EQ(done.size(), 3u);
  EXPECT_TRUE(done[0].ok()) << done[0].error();
  ASSERT_FALSE(done[1].ok());
  EXPECT_EQ(done[1].error(), "cannot replace " + taken.string() + ": Is a directory");
  EXPECT_TRUE(done[2].ok()) << done[2].error();
  EXPECT_EQ(*base::read_file(big), expected);
  EXPECT_EQ(*base::read_file(small), "{}");
  EXPECT_EQ(entries(dir.path()), 3) << "no temporary file is left";
}

TEST(AtomicWrite, ADroppedReplacementLeavesTheFileAndNoTemporary) {
  test_support::TempDir dir;
  const auto p = dir.path() / "config.json";
  ASSERT_TRUE(base::write_file_atomic(p, "kept").ok());
  std::optional<base::FileReplacement> held;
  {
    auto r = base::FileReplacement::begin(p);
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r->append("never written").ok());
    held.emplace(std::move(*r));
  }
  EXPECT_EQ(entries(dir.path()), 2) << "the moved-from replacement removes nothing";
  held.reset();
  EXPECT_EQ(*base::read_file(p), "kept");
  EXPECT_EQ(entries(dir.path()), 1);
  EXPECT_FALSE(base::FileReplacement::begin(dir.path() / "missing" / "x.json").ok());
}
